// A private X display for window tests: starts Xvfb on a free display number, ends that process only.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace testing_support {

class XvfbSession {
 public:
  // Starts a display of at least that size; `ok()` is false when Xvfb is missing or will not start.
  explicit XvfbSession(const std::string& screen = "1600x2600x24") {
    if (std::system("command -v Xvfb > /dev/null 2>&1") != 0) return;
    for (int n = 90 + static_cast<int>(::getpid() % 50); n < 400; ++n) {
      if (std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock") ||
          std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)))
        continue;
      const std::string display = ":" + std::to_string(n);
      pid_t pid = ::fork();
      if (pid == 0) {
        ::setpgid(0, 0);
        std::freopen("/dev/null", "w", stderr);
        std::freopen("/dev/null", "w", stdout);
        ::execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", nullptr);
        ::_exit(127);
      }
      if (pid < 0) return;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (std::chrono::steady_clock::now() < deadline) {
        if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) {
          pid_ = pid;
          display_ = display;
          return;
        }
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) break;  // lost a race for the number: next one
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      if (pid_ == 0) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
      }
    }
  }
  ~XvfbSession() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  XvfbSession(const XvfbSession&) = delete;
  XvfbSession& operator=(const XvfbSession&) = delete;

  bool ok() const { return pid_ > 0; }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = 0;
  std::string display_;
};

}  // namespace testing_support
