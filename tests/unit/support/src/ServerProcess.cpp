// Spawning the servers the tests start, and the little they need around that.
#include "ServerProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace testsupport::detail {

// Launches child processes by fork and exec, collects their exit codes, stops them with escalating
// signals, and finds loopback ports and temporary folders. A pid from Spawn goes to WaitExit or
// StopProcess, and either one reaps the child. What fails in the child before the new program runs
// shows up only as its exit code: 126 for the identity change, 125 for a parent already gone, 127
// for a failed exec.
pid_t Spawn(const std::vector<std::string>& argv, const RunAs& as, bool tied) {
  std::vector<char*> args;  // made before the fork: the child only calls what is safe there
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // Groups go before the user id, because after setuid the process may no longer change them.
  if (as.drop && (setgroups(0, nullptr) != 0 || setgid(as.gid) != 0 || setuid(as.uid) != 0)) _exit(126);
  if (tied) {
    // Linux clears this setting when credentials change, so it has to follow the identity change.
    prctl(PR_SET_PDEATHSIG, SIGQUIT);
    // A parent that died before the prctl call sends no signal; a different parent pid reveals
    // that case.
    if (getppid() != parent) _exit(125);
  }
  const int null = open("/dev/null", O_RDWR);
  if (null >= 0) {
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
  }
  execv(args[0], args.data());
  _exit(127);
}

int WaitExit(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  int port = 0;
  // Port 0 in the zeroed address lets the kernel choose, and getsockname reads the choice back.
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  close(fd);
  return port;
}

void StopProcess(pid_t pid, int graceSeconds) {
  kill(pid, SIGINT);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(graceSeconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string MakeTempDir(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  return mkdtemp(pattern.data()) ? pattern : std::string();
}

}  // namespace testsupport::detail
