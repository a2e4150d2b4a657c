// The client program under the automation channel, as an outside harness drives it.
#include <gtest/gtest.h>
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

namespace {

// The client as a child process with its stdin and stdout on pipes and its own data home.
class ClientProcess {
 public:
  // The data home goes in through XDG_DATA_HOME, so the child keeps its profiles under the
  // directory the test chose. process_ must stay declared before started_: members are built in
  // declaration order, and the initializer of started_ already calls Start on process_.
  ClientProcess(const std::vector<std::string>& args, const fs::path& dataHome)
      : started_(process_.Start(args, {"XDG_DATA_HOME=" + dataHome.string()})) {}
  bool started() const { return started_; }

  // Sends one line and reads one answer line (null when none comes).
  json Ask(const std::string& line) {
    // A failed send, a 30 s silence and an empty line all become a null value. The false passed to
    // parse turns its exceptions off, so a line that is not JSON yields a discarded value, which
    // never equals an expected answer.
    if (!process_.Send(line)) return json();
    auto answer = process_.ReadLine(std::chrono::seconds(30));
    if (!answer || answer->empty()) return json();
    return json::parse(*answer, nullptr, false);
  }
  int Wait() { return process_.Wait(std::chrono::seconds(30)); }

 private:
  testsupport::ChildProcess process_;
  bool started_ = false;
};

// Without VANTRELO_BUILD the path is relative to the working directory, so the test then has to be
// started from the build tree.
fs::path ClientBinary() {
  const char* build = std::getenv("VANTRELO_BUILD");
  return fs::path(build ? build : ".") / "app/client/vantrelo";
}

}  // namespace

TEST(ClientProcess, AnswersTheChannelOnAFreshProfile) {
  // The process id keeps concurrent runs apart, and the removal clears what an earlier run with
  // the same id left, since the default preferences below hold only for an unused profile.
  const fs::path home = fs::temp_directory_path() / ("vantrelo_client_" + std::to_string(getpid()));
  fs::remove_all(home);
  {
    // The inner block destroys the child object before the data home is inspected and deleted.
    ClientProcess client({ClientBinary().string(), "--headless", "--control", "--clock", "manual", "--profile", "fresh"}, home);
    ASSERT_TRUE(client.started());
    EXPECT_EQ(client.Ask(R"({"cmd":"screen"})"), json::parse(R"({"ok":true,"screen":"Studio"})"));
    json tree = client.Ask(R"({"cmd":"tree"})");
    EXPECT_EQ(tree["ok"], true);
    EXPECT_EQ(tree["tree"]["name"], "Studio");
    EXPECT_EQ(tree["tree"]["children"][0]["name"], "logo");
    EXPECT_EQ(client.Ask(R"({"cmd":"pref","key":"LoginValue"})"), json::parse(R"({"ok":true,"value":"N"})"));
    EXPECT_EQ(client.Ask(R"({"cmd":"pref","key":"SelectedAvatarIndex"})"), json::parse(R"({"ok":true,"value":-1})"));
    EXPECT_EQ(client.Ask(R"({"cmd":"advance","seconds":0.5})")["ok"], true);
    EXPECT_EQ(client.Ask(R"({"cmd":"bogus"})")["error"], "unknown command: bogus");
    // The answer to quit is read first and the exit code after it, so both the reply and an
    // orderly end are checked.
    EXPECT_EQ(client.Ask(R"({"cmd":"quit"})"), json::parse(R"({"ok":true})"));
    EXPECT_EQ(client.Wait(), 0);
  }
  EXPECT_TRUE(fs::exists(home / "vantrelo/fresh/prefs.sqlite"));
  fs::remove_all(home);
}

TEST(ClientProcess, RefusesBadFlagsAndProfileNames) {
  const fs::path home = fs::temp_directory_path() / ("vantrelo_client_bad_" + std::to_string(getpid()));
  // The first element names its type because the braced lists after it give the compiler nothing
  // to deduce from. The cases are a bad clock mode, a profile name that climbs out of its
  // directory, an unknown flag and a flag without its value.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--clock", "sideways"}, {"--profile", "../escape"}, {"--what"}, {"--profile"}}) {
    std::vector<std::string> full{ClientBinary().string(), "--headless", "--control"};
    full.insert(full.end(), args.begin(), args.end());
    ClientProcess client(full, home);
    ASSERT_TRUE(client.started());
    // No command is sent: the client has to end by itself with code 2 even though the channel was
    // requested.
    EXPECT_EQ(client.Wait(), 2) << args[0];
  }
  // This path resolves only if home/vantrelo exists, so a false result shows that no refused start
  // created the program's data directory.
  EXPECT_FALSE(fs::exists(home / "vantrelo/.."));
  fs::remove_all(home);
}

TEST(ClientProcess, OpensTheCarromBoardHeadless) {
  const fs::path home = fs::temp_directory_path() / ("vantrelo_client_carrom_" + std::to_string(getpid()));
  fs::remove_all(home);
  {
    ClientProcess client({ClientBinary().string(), "--headless", "--control", "--clock", "manual", "--profile", "board",
                          "--screen", "Carrom"},
                         home);
    ASSERT_TRUE(client.started());
    EXPECT_EQ(client.Ask(R"({"cmd":"screen"})"), json::parse(R"({"ok":true,"screen":"Carrom"})"));
    EXPECT_EQ(client.Ask(R"({"cmd":"advance","seconds":0.5})")["ok"], true);
    json tree = client.Ask(R"({"cmd":"tree","path":"Carrom"})");
    ASSERT_EQ(tree["ok"], true) << tree.dump();
    int black = 0, white = 0, red = 0;
    bool strikers = false, slider = false;
    for (const auto& child : tree["tree"]["children"]) {
      const std::string name = child["name"];
      // rfind with position 0 matches only at the start of the name, so this is a prefix test, and
      // the bool adds 0 or 1. A child named "BLACK (3)" would raise black by one and leave white
      // and red alone.
      black += name.rfind("BLACK (", 0) == 0;
      white += name.rfind("WHITE (", 0) == 0;
      red += name.rfind("RED (", 0) == 0;
      strikers |= name == "playerStriker";
      slider |= name == "strikerMoverDown";
    }
    EXPECT_EQ(black, 9) << tree.dump();
    EXPECT_EQ(white, 9);
    EXPECT_EQ(red, 1);
    EXPECT_TRUE(strikers);
    EXPECT_TRUE(slider);
    EXPECT_EQ(client.Ask(R"({"cmd":"quit"})"), json::parse(R"({"ok":true})"));
    EXPECT_EQ(client.Wait(), 0);
  }
  fs::remove_all(home);
}
