// Programs run as children of a test: their stdin and stdout on pipes, ended by the pid we
// started and by nothing else.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();  // Stop()
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts argv[0] (a path) with the arguments; `env` entries ("NAME=value") are set on top of
  // this process's environment. Its stdin and stdout become pipes; stderr is shared. False when
  // it cannot start. Call once per object.
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});
  // The next stdout line without its newline; nullopt on time-out or end of output.
  std::optional<std::string> ReadLine(std::chrono::milliseconds limit);
  // Skips lines until one starting with prefix arrives; nullopt on time-out or end of output.
  std::optional<std::string> WaitFor(const std::string& prefix, std::chrono::milliseconds limit);
  // Writes one line to its stdin; false when it cannot.
  bool Send(const std::string& line);
  // Closes its stdin (some programs end on that).
  void CloseInput();
  // Waits up to `limit` for it to end by itself; its exit code, or -1 (killed, or still running).
  int Wait(std::chrono::milliseconds limit);
  // SIGTERM, then SIGKILL after `grace`; reaps it and closes the pipes. Repeated calls are harmless.
  void Stop(std::chrono::milliseconds grace = std::chrono::seconds(3));
  // SIGKILL and reap: for a hard crash, or a fast teardown.
  void Kill();
  void Pause();   // SIGSTOP: its sockets stay open but nothing answers
  void Resume();  // SIGCONT

  pid_t pid() const { return pid_; }
  bool running() const { return pid_ > 0; }

 private:
  void Reaped();

  pid_t pid_ = -1;
  int out_ = -1;
  int in_ = -1;
  std::string buffer_;
};

// A server program run as a child: ready once its stdout shows `marker` followed by its port
// (within 15 s, else the constructor throws). Its stdin stays open while it runs.
class ChildServer {
 public:
  ChildServer(std::vector<std::string> argv, const std::string& marker);
  ~ChildServer();  // Kill()

  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  bool running() const { return process_.running(); }

  void Kill() { process_.Kill(); }
  void Pause() { process_.Pause(); }
  void Resume() { process_.Resume(); }
  ChildProcess& process() { return process_; }

 private:
  ChildProcess process_;
  int port_ = 0;
};

}  // namespace testsupport
