// Application links across starts: a later start of a profile hands its link to the running
// client of that profile, which opens the screen it names; other profiles keep to themselves.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "testsupport/ChildProcess.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;

namespace {

fs::path LinkClientBinary() {
  const char* build = std::getenv("VANTRELO_BUILD");
  return fs::path(build ? build : ".") / "app/client/vantrelo";
}

class LinkHandoff : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::temp_directory_path() / ("vantrelo_links_" + std::to_string(getpid()));
    fs::remove_all(home_);
    fs::create_directories(home_ / "run");
    ::chmod((home_ / "run").c_str(), 0700);
    // No service: requests of the lobby go to a closed loopback port and fail at once.
    env_ = {"XDG_DATA_HOME=" + home_.string(), "XDG_RUNTIME_DIR=" + (home_ / "run").string(),
            "VANTRELO_BACKEND_URL=http://127.0.0.1:9", "VANTRELO_REALTIME_URL=http://127.0.0.1:9"};
  }
  void TearDown() override { fs::remove_all(home_); }

  // A client on the automation channel (real clock, no window).
  bool StartControlled(testsupport::ChildProcess& p, const std::string& profile, const std::string& link = "") {
    std::vector<std::string> args{LinkClientBinary().string(), "--headless", "--control", "--profile", profile};
    if (!link.empty()) args.push_back(link);
    return p.Start(args, env_);
  }
  static json Ask(testsupport::ChildProcess& p, const std::string& line) {
    if (!p.Send(line)) return json();
    auto answer = p.ReadLine(30s);
    return answer ? json::parse(*answer, nullptr, false) : json();
  }
  static std::string Screen(testsupport::ChildProcess& p) {
    const json a = Ask(p, R"({"cmd":"screen"})");
    return a.is_object() && a.contains("screen") ? a["screen"].get<std::string>() : "";
  }
  // A second start with a link, as the desktop entry runs it; its exit code.
  int StartWithLink(const std::string& profile, const std::string& link) {
    testsupport::ChildProcess second;
    if (!second.Start({LinkClientBinary().string(), "--headless", "--profile", profile, link}, env_)) return -100;
    const int code = second.Wait(30s);
    if (code == -1) second.Stop();
    return code;
  }

  // The socket a running client of `profile` listens on, empty when there is none.
  fs::path SocketOf(const std::string& profile) const {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(home_ / "run/vantrelo", ec))
      if (entry.path().filename().string().rfind(profile + "-", 0) == 0 && entry.is_socket()) return entry.path();
    return {};
  }

  fs::path home_;
  std::vector<std::string> env_;
};

TEST_F(LinkHandoff, ASecondStartBringsTheRunningClientOfItsProfileToTheNamedScreen) {
  testsupport::ChildProcess alice, bob;
  ASSERT_TRUE(StartControlled(alice, "alice"));
  ASSERT_EQ(Screen(alice), "Studio");
  const fs::path socket = SocketOf("alice");
  ASSERT_FALSE(socket.empty()) << "no socket of alice's client";
  EXPECT_EQ(fs::status(socket).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(socket.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);

  // Another profile started with a link is a client of its own and follows the link itself.
  ASSERT_TRUE(StartControlled(bob, "bob", "vantrelo://open?Main"));
  EXPECT_EQ(Ask(bob, R"({"cmd":"wait","path":"Main","timeout":20})")["ok"], true);
  EXPECT_NE(Screen(alice), "Main");

  // Links this program cannot take are refused by the second start, before any hand-over;
  // a link of ours naming no screen is refused by the running client.
  struct Case {
    const char* link;
    int code;
  };
  const Case refused[] = {
      {"https://example.invalid/open?Main", 2},
      {"file:///etc/passwd?Main", 2},
      {"vantrelo://open?Main\x01", 2},
      {"vantrelo://open?Wallet", 1},
      {"vantrelo://open", 1},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.link);
    EXPECT_EQ(StartWithLink("alice", c.link), c.code);
  }
  EXPECT_NE(Screen(alice), "Main");

  EXPECT_EQ(StartWithLink("alice", "vantrelo://open?Main"), 0);
  EXPECT_EQ(Ask(alice, R"({"cmd":"wait","path":"Main","timeout":20})")["ok"], true);
  EXPECT_EQ(Screen(alice), "Main");
  EXPECT_EQ(StartWithLink("alice", "VANTRELO://open?Splash?from=banner"), 0);
  EXPECT_EQ(Ask(alice, R"({"cmd":"wait","path":"Splash","timeout":20})")["ok"], true);

  EXPECT_EQ(Ask(alice, R"({"cmd":"quit"})")["ok"], true);
  EXPECT_EQ(alice.Wait(30s), 0);
  EXPECT_FALSE(fs::exists(socket)) << "the socket goes with its client";
  EXPECT_EQ(Ask(bob, R"({"cmd":"quit"})")["ok"], true);
  EXPECT_EQ(bob.Wait(30s), 0);
}

}  // namespace
