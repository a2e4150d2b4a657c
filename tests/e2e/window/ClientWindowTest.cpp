// The real client in a window on a private X display: pictures taken through the automation
// channel and as one-off runs, checked for what the screens show.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BoardPixels.h"
#include "testsupport/PixelCheck.h"
#include "testsupport/XvfbSession.h"
#include "carrom/CarromLayout.h"
#include "render/Camera.h"
#include "engine/runtime/App.h"
#include "engine/ui/Layout.h"
#include "render/Sprites.h"
#include "render/UiLayout.h"

namespace {

namespace fs = std::filesystem;
using testsupport::At;
using testsupport::Distance;
using testsupport::Pixel;
using testsupport::Show;

class ClientWindow : public testsupport::XvfbTest {
 protected:
  void SetUp() override {
    XvfbTest::SetUp();
    if (IsSkipped()) return;
    dir_ = fs::temp_directory_path() / ("vantrelo_client_window_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    client_ = fs::path(std::getenv("VANTRELO_BUILD")) / "app/client/vantrelo";
    ASSERT_TRUE(fs::exists(client_));
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the client with `args` (stdin from `input`), returns its exit code; output in `out`.
  int Client(const std::string& args, const std::string& input, std::string& out) {
    const fs::path in = dir_ / "in.txt", outFile = dir_ / "out.txt";
    std::ofstream(in) << input;
    // The X client libraries' own allocations are not ours to report.
    const std::string cmd = "DISPLAY=" + xvfb().display() + " XDG_DATA_HOME=" + (dir_ / "data").string() +
                            " ASAN_OPTIONS=detect_leaks=0 timeout 60 " + client_.string() + " --profile shots " + args +
                            " < " + in.string() + " > " + outFile.string() + " 2>&1";
    const int rc = std::system(cmd.c_str());
    std::ifstream f(outFile);
    std::stringstream ss;
    ss << f.rdbuf();
    out = ss.str();
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }

  fs::path dir_, client_;
};

TEST_F(ClientWindow, ScreenshotCommandWritesTheStudioLogo) {
  const fs::path shot = dir_ / "studio.png";
  std::string out;
  const int rc = Client("--control --clock manual --window 540x960",
                        "{\"cmd\":\"advance\",\"seconds\":0.5}\n"
                        "{\"cmd\":\"screenshot\",\"path\":\"" + shot.string() + "\"}\n"
                        "{\"cmd\":\"screenshot\"}\n"
                        "{\"cmd\":\"quit\"}\n",
                        out);
  EXPECT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("{\"ok\":true,\"path\":\"" + shot.string() + "\"}"), std::string::npos) << out;
  EXPECT_NE(out.find("{\"error\":\"missing \\\"path\\\"\",\"ok\":false}"), std::string::npos) << out;
  auto s = render::LoadSprite(shot);
  ASSERT_NE(s, nullptr) << out;
  // The studio screen opens upright, as the lobby is: black all round, the blue mark with its
  // gold star centred.
  ASSERT_EQ(s->width, 540);
  ASSERT_EQ(s->height, 960);
  EXPECT_LT(Distance(At(*s, 20, 20), {0, 0, 0}), 10) << Show(At(*s, 20, 20));
  const Pixel star = At(*s, 270, 480);
  EXPECT_GT(star.r, 200) << Show(star);
  EXPECT_GT(star.g, 150) << Show(star);
  // The blue disc round the star, somewhere on the row left of it.
  int blue = 0;
  for (int x = 270 - 150; x < 270 - 10; ++x) {
    const Pixel p = At(*s, x, 480);
    if (p.b > p.r + 60) ++blue;
  }
  EXPECT_GT(blue, 10);
}

TEST_F(ClientWindow, OneOffPictureOfTheCarromScreen) {
  const fs::path shot = dir_ / "carrom.png";
  std::string out;
  ASSERT_EQ(Client("--screen Carrom --screenshot " + shot.string() + " --window 540x960", "", out), 0) << out;
  auto s = render::LoadSprite(shot);
  ASSERT_NE(s, nullptr) << out;
  ASSERT_EQ(s->width, 540);  // the carrom screen turned the window to portrait
  ASSERT_EQ(s->height, 960);
  carrom::CarromLayout layout;
  ASSERT_TRUE(carrom::LoadCarromLayout(carrom::DefaultCarromLayoutPath(), layout));
  testsupport::ExpectBoardPixels(*s, render::OrthoCamera(5.0f, 540, 960), layout, 0.6f, -0.8f);  // 9:16
  // Over the board: the match clock's white figures on their plate.
  {
    engine::ManualClock clock;
    engine::App app(clock);
    engine::ui::LayoutLibrary layouts;
    engine::GameObject* hud = layouts.InstantiateRoot(app, "CarromHud");
    ASSERT_NE(hud, nullptr);
    std::vector<render::UiItem> items;
    render::LayoutRoot(*hud, 540, 960, items);
    const auto clockText = std::find_if(items.begin(), items.end(), [](const auto& it) { return it.node->name() == "timerTxt"; });
    ASSERT_NE(clockText, items.end());
    const auto& r = clockText->rect;
    EXPECT_GT(testsupport::CountDifferent(*s, r.x, r.y, r.w, r.h, At(*s, r.x + 4, r.y + r.h / 2), 300), 80);
  }
  // Outside the board: the screen's navy.
  const Pixel navy = At(*s, 20, 20);
  EXPECT_LT(navy.r, 40) << Show(navy);
  EXPECT_GT(navy.b, navy.r) << Show(navy);
}

// The controls drawn over the board reach the screen's own: sound off from the settings, then
// out of the match through the menu and its exit panel.
TEST_F(ClientWindow, ControlsOverTheBoardWorkTheMatchMenus) {
  std::string out;
  const int rc = Client("--control --clock manual --screen Carrom --window 540x960",
                        "{\"cmd\":\"advance\",\"seconds\":1}\n"
                        "{\"cmd\":\"press\",\"path\":\"CarromHud/SettingsButtonClick\"}\n"
                        "{\"cmd\":\"advance\",\"seconds\":0.2}\n"
                        "{\"cmd\":\"active\",\"path\":\"CarromHud/settingsScreenObj\"}\n"
                        "{\"cmd\":\"press\",\"path\":\"CarromHud/settingsScreenObj/SoundButtonClick\"}\n"
                        "{\"cmd\":\"advance\",\"seconds\":0.2}\n"
                        "{\"cmd\":\"active\",\"path\":\"CarromHud/settingsScreenObj/soundOff\"}\n"
                        "{\"cmd\":\"pref\",\"key\":\"SoundValue\"}\n"
                        "{\"cmd\":\"press\",\"path\":\"CarromHud/settingsScreenObj/SettingsCloseButtonClick\"}\n"
                        "{\"cmd\":\"press\",\"path\":\"CarromHud/MenuButtonClick\"}\n"
                        "{\"cmd\":\"advance\",\"seconds\":0.2}\n"
                        "{\"cmd\":\"press\",\"path\":\"CarromHud/menuScreenObj/LobbyButtonClick\"}\n"
                        "{\"cmd\":\"advance\",\"seconds\":0.2}\n"
                        "{\"cmd\":\"press\",\"path\":\"CarromHud/exitPanel/MenuSubButtonClick (1)\"}\n"
                        "{\"cmd\":\"advance\",\"seconds\":1}\n"
                        "{\"cmd\":\"screen\"}\n"
                        "{\"cmd\":\"quit\"}\n",
                        out);
  EXPECT_EQ(rc, 0) << out;
  std::vector<nlohmann::json> answers;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_object() && j.contains("ok")) answers.push_back(j);
  }
  ASSERT_EQ(answers.size(), 17u) << out;
  for (const auto& a : answers) EXPECT_TRUE(a["ok"].get<bool>()) << a.dump();
  EXPECT_EQ(answers[3]["active"], true);    // the settings panel opened over the board
  EXPECT_EQ(answers[6]["active"], true);    // the sound-off mark shows
  EXPECT_EQ(answers[7]["value"], 1);        // and the setting says so
  EXPECT_EQ(answers[15]["screen"], "Main");  // left through the exit panel
}

// Answers of a controlled run, one per command, in order.
std::vector<nlohmann::json> Answers(const std::string& out) {
  std::vector<nlohmann::json> answers;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_object() && j.contains("ok")) answers.push_back(j);
  }
  return answers;
}

// The match's panels drawn over the board and reached through the automation channel: the
// start splash for half a second, the quit panel and its cancel, the foul banner after a
// pocketed striker, and the removal after leaving the game twice with its way back.
TEST_F(ClientWindow, MatchPanelsShowOverTheBoardAndTheirButtonsWork) {
  const fs::path splash = dir_ / "splash.png", quit = dir_ / "quit.png", foul = dir_ / "foul.png",
                 removed = dir_ / "removed.png";
  auto shot = [](const fs::path& p) { return "{\"cmd\":\"screenshot\",\"path\":\"" + p.string() + "\"}\n"; };
  auto world = [](const char* phase, float x, float y) {
    return "{\"cmd\":\"pointer\",\"phase\":\"" + std::string(phase) + "\",\"x\":" + std::to_string(x) +
           ",\"y\":" + std::to_string(y) + ",\"space\":\"world\"}\n{\"cmd\":\"advance\",\"seconds\":0.05}\n";
  };
  std::string in = "{\"cmd\":\"advance\",\"seconds\":0.1}\n"                          // 0
                   "{\"cmd\":\"active\",\"path\":\"CarromHud/startPanel\"}\n" +       // 1
                   shot(splash) +                                                     // 2
                   "{\"cmd\":\"advance\",\"seconds\":0.6}\n"                          // 3
                   "{\"cmd\":\"active\",\"path\":\"CarromHud/startPanel\"}\n"         // 4
                   "{\"cmd\":\"press\",\"path\":\"CarromHud/OnQuitClicked\"}\n"       // 5
                   "{\"cmd\":\"advance\",\"seconds\":0.1}\n"                          // 6
                   "{\"cmd\":\"active\",\"path\":\"Carrom/quitPanel\"}\n"             // 7
                   "{\"cmd\":\"text\",\"path\":\"CarromHud/quitPanel/title\"}\n" +    // 8
                   shot(quit) +                                                       // 9
                   "{\"cmd\":\"press\",\"path\":\"CarromHud/quitPanel/OnCancelQuitClicked\"}\n"  // 10
                   "{\"cmd\":\"advance\",\"seconds\":0.1}\n"                          // 11
                   "{\"cmd\":\"active\",\"path\":\"CarromHud/quitPanel\"}\n";         // 12
  // The striker to the left end of its line, then shot straight into the near left pocket.
  in += world("down", 0, -2.5) + world("move", -0.6f, -2.5f) + world("move", -1.3f, -2.5f) + world("up", -1.3f, -2.5f);
  in += world("down", -1.1587f, -1.42f) + world("move", -0.95f, -1.29f) + world("move", -0.776f, -1.184f) +
        world("up", -0.776f, -1.184f);  // 13 to 28
  in += "{\"cmd\":\"advance\",\"seconds\":3.5}\n"                                     // 29
        "{\"cmd\":\"text\",\"path\":\"CarromHud/foulDetail\"}\n"                      // 30
        "{\"cmd\":\"active\",\"path\":\"CarromHud/foulAnimator/foul\"}\n"             // 31: not before the penalty
        "{\"cmd\":\"wait\",\"path\":\"CarromHud/foulAnimator/foul\",\"timeout\":20}\n" +  // 32
        shot(foul) +                                                                  // 33
        "{\"cmd\":\"advance\",\"seconds\":2.1}\n"                                     // 34
        "{\"cmd\":\"active\",\"path\":\"CarromHud/foulAnimator/foul\"}\n"             // 35: gone after two seconds
        "{\"cmd\":\"pause\",\"paused\":true}\n{\"cmd\":\"pause\",\"paused\":false}\n"  // 36, 37
        "{\"cmd\":\"advance\",\"seconds\":0.1}\n"                                     // 38
        "{\"cmd\":\"active\",\"path\":\"CarromHud/inactivityObj\"}\n"                 // 39: one trip away is allowed
        "{\"cmd\":\"pause\",\"paused\":true}\n{\"cmd\":\"pause\",\"paused\":false}\n"  // 40, 41
        "{\"cmd\":\"advance\",\"seconds\":0.1}\n"                                     // 42
        "{\"cmd\":\"active\",\"path\":\"CarromHud/inactivityObj\"}\n" +               // 43
        shot(removed) +                                                               // 44
        "{\"cmd\":\"press\",\"path\":\"CarromHud/inactivityObj/KickedDueToInactivity\"}\n"  // 45
        "{\"cmd\":\"advance\",\"seconds\":0.5}\n"                                     // 46
        "{\"cmd\":\"screen\"}\n"                                                      // 47
        "{\"cmd\":\"quit\"}\n";
  std::string out;
  ASSERT_EQ(Client("--control --clock manual --screen Carrom --window 540x960", in, out), 0) << out;
  const auto a = Answers(out);
  ASSERT_EQ(a.size(), 49u) << out;
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(a[i]["ok"].get<bool>()) << i << " " << a[i].dump();
  EXPECT_EQ(a[1]["active"], true);
  EXPECT_EQ(a[4]["active"], false) << "the splash goes after half a second";
  EXPECT_EQ(a[7]["active"], true) << "the overlay's quit control opened the screen's panel";
  EXPECT_EQ(a[8]["text"], "Quit the match?");
  EXPECT_EQ(a[12]["active"], false);
  EXPECT_EQ(a[30]["text"], "You cannot put the Striker");
  EXPECT_EQ(a[31]["active"], false);
  EXPECT_EQ(a[35]["active"], false);
  EXPECT_EQ(a[39]["active"], false);
  EXPECT_EQ(a[43]["active"], true);
  EXPECT_EQ(a[47]["screen"], "Main");

  // What the window drew: the splash covers the board, the panels sit on it.
  const Pixel navy{15, 21, 48};
  auto s = render::LoadSprite(splash);
  ASSERT_NE(s, nullptr);
  EXPECT_LT(Distance(At(*s, 100, 480), navy), 30) << Show(At(*s, 100, 480));
  auto q = render::LoadSprite(quit);
  ASSERT_NE(q, nullptr);
  const Pixel panel = At(*q, 270, 400);  // wood of the board without the panel
  EXPECT_GT(panel.b, panel.r + 40) << Show(panel);
  auto f = render::LoadSprite(foul);
  ASSERT_NE(f, nullptr);
  const Pixel banner = At(*f, 120, 480);
  EXPECT_GT(banner.r, 170) << Show(banner);
  EXPECT_LT(banner.g, 130) << Show(banner);
  EXPECT_GT(testsupport::CountDifferent(*f, 200, 450, 140, 60, banner, 200), 200) << "the white FOUL letters";
  auto r = render::LoadSprite(removed);
  ASSERT_NE(r, nullptr);
  const Pixel box = At(*r, 270, 480);
  EXPECT_GT(box.b, box.r + 40) << Show(box);
}

TEST_F(ClientWindow, UnknownScreenAndHeadlessPictureAreRefused) {
  std::string out;
  EXPECT_EQ(Client("--screen Nowhere --screenshot " + (dir_ / "x.png").string(), "", out), 2);
  EXPECT_NE(out.find("no screen named Nowhere"), std::string::npos) << out;
  EXPECT_EQ(Client("--headless --screenshot " + (dir_ / "x.png").string(), "", out), 2);
  EXPECT_NE(out.find("--screenshot needs a window"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(dir_ / "x.png"));
}

}  // namespace
