// Server programs the tests start themselves: spawning them tied to this process, free ports.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport::detail {

struct RunAs {
  bool drop = false;
  uid_t uid = 0;
  gid_t gid = 0;
};

// Starts argv as its own process, as `as` when asked; its output goes to /dev/null. With
// `tied`, it gets SIGQUIT should this process die first, so no server outlives a killed test.
pid_t Spawn(const std::vector<std::string>& argv, const RunAs& as, bool tied);
// Waits for the process to end; its exit code, or -1.
int WaitExit(pid_t pid);
// SIGINT, then SIGKILL after `graceSeconds`; reaps it.
void StopProcess(pid_t pid, int graceSeconds);
// A loopback port free at the time of asking (0 when none could be had).
int FreeLoopbackPort();
// A fresh folder under the temporary folder; empty on failure.
std::string MakeTempDir(const std::string& prefix);

}  // namespace testsupport::detail
