// A private X display for window tests: starts Xvfb on a free display number, ends that process
// only; and the suite fixture the window tests share.
#pragma once

#include <poll.h>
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
    // The server takes a free number itself and writes it back once it listens: two test runs
    // picking numbers on their own could both start on one, and the loser would draw on the
    // winner's display until that one closed.
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_t pid = ::fork();
    if (pid == 0) {
      ::setpgid(0, 0);
      ::close(fds[0]);
      std::freopen("/dev/null", "w", stderr);
      std::freopen("/dev/null", "w", stdout);
      const std::string fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               nullptr);
      ::_exit(127);
    }
    ::close(fds[1]);
    if (pid < 0) {
      ::close(fds[0]);
      return;
    }
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{fds[0], POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char c = 0;
      if (::read(fds[0], &c, 1) != 1 || c == '\n') break;  // end of the number, or the server ended
      number += c;
    }
    ::close(fds[0]);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
      return;
    }
    pid_ = pid;
    display_ = ":" + number;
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
