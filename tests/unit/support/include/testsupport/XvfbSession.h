// A private X display for window tests: starts Xvfb on a free display number, ends that process
// only; and the suite fixture the window tests share.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace testsupport {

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

// A suite whose tests share one private display (DISPLAY points at it); each test is skipped
// when Xvfb is missing. A SetUp of its own calls XvfbTest::SetUp() first and returns when
// IsSkipped().
class XvfbTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    session_ = new XvfbSession();
    if (session_->ok()) ::setenv("DISPLAY", session_->display().c_str(), 1);
  }
  static void TearDownTestSuite() {
    delete session_;
    session_ = nullptr;
  }
  void SetUp() override {
    if (!session_->ok()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps installs it)";
  }
  static const XvfbSession& xvfb() { return *session_; }

 private:
  inline static XvfbSession* session_ = nullptr;
};

}  // namespace testsupport
