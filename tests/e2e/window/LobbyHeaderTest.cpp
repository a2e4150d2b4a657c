// The windowed client signs in against the reference service on loopback and opens the lobby;
// the header's name and wallet figure are read back from the tree and found drawn in the picture.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "ServiceProcess.h"
#include "testsupport/PixelCheck.h"
#include "testsupport/XvfbSession.h"
#include "engine/runtime/App.h"
#include "engine/ui/Layout.h"
#include "render/Sprites.h"
#include "render/UiLayout.h"

namespace {

namespace fs = std::filesystem;
using testsupport::At;
using testsupport::Pixel;

constexpr int kW = 540, kH = 960;  // the lobby is upright

class LobbyHeader : public testsupport::XvfbTest {
 protected:
  void SetUp() override {
    XvfbTest::SetUp();
    if (IsSkipped()) return;
    service_ = std::make_unique<roomscenario::Service>(VANTRELO_SERVER_BIN);
    ASSERT_TRUE(service_->ok());
    dir_ = fs::temp_directory_path() / ("vantrelo_lobby_header_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The client inherits these.
    ::setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // the X libraries' allocations are not ours
    ::setenv("VANTRELO_BACKEND_URL", service_->Url().c_str(), 1);
    ::setenv("VANTRELO_REALTIME_URL", service_->Url().c_str(), 1);
    const fs::path client = fs::path(std::getenv("VANTRELO_BUILD")) / "app/client/vantrelo";
    ASSERT_TRUE(client_.Start({client.string(), "--control", "--clock", "manual", "--profile", "header", "--window",
                               std::to_string(kW) + "x" + std::to_string(kH)}));
  }
  void TearDown() override {
    client_.Stop();
    service_.reset();
    fs::remove_all(dir_);
  }

  nlohmann::json Cmd(nlohmann::json command) {
    client_.Send(command.dump());
    auto line = client_.ReadLine(std::chrono::seconds(30));
    if (!line) return {{"ok", false}, {"error", "no answer to " + command.dump()}};
    return nlohmann::json::parse(*line, nullptr, false);
  }
  void Ok(nlohmann::json command) {
    const auto a = Cmd(command);
    ASSERT_TRUE(a.is_object() && a.value("ok", false)) << command.dump() << " -> " << a.dump();
  }
  std::string Text(const std::string& path) { return Cmd({{"cmd", "text"}, {"path", path}}).value("text", ""); }
  // Advances game time in small steps until `done`, at most `seconds` of it.
  template <typename F>
  bool Until(F done, double seconds) {
    for (double t = 0; t < seconds; t += 0.25) {
      if (done()) return true;
      Cmd({{"cmd", "advance"}, {"seconds", 0.25}});
    }
    return done();
  }
  std::string Screen() { return Cmd({{"cmd", "screen"}}).value("screen", ""); }

  std::unique_ptr<roomscenario::Service> service_;
  roomscenario::ChildProcess client_;
  fs::path dir_;
};

// Where the lobby layout puts a header part in a window of the test's size.
render::PixelRect HeaderPart(const std::string& name) {
  engine::ManualClock clock;
  engine::App app(clock);
  engine::ui::LayoutLibrary layouts;
  engine::GameObject* root = layouts.InstantiateRoot(app, "Main");
  if (root == nullptr) return {};
  std::vector<render::UiItem> items;
  render::LayoutRoot(*root, kW, kH, items);
  const engine::GameObject* header = root->FindChild("header");
  for (const auto& it : items)
    for (const engine::GameObject* up = it.node->parent(); up != nullptr && it.node->name() == name; up = up->parent())
      if (up == header) return it.rect;
  return {};
}

// Pixels of the rect that pass `is`.
template <typename F>
int Count(const engine::Sprite& s, const render::PixelRect& r, F is) {
  int n = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x) n += is(At(s, x, y));
  return n;
}

TEST_F(LobbyHeader, NameAndWalletAreDrawnInTheHeader) {
  ASSERT_TRUE(Until([&] { return Screen() == "Login"; }, 10));
  const std::string phone = "9800077001";
  Ok({{"cmd", "press"}, {"path", "Login/ludoSignFirstScreenObj/LoginButtonClick"}});
  Ok({{"cmd", "press"}, {"path", "Login/mobileLoginScreenObj/MobileTickButtonClick"}});
  Ok({{"cmd", "type"}, {"path", "Login/mobileLoginScreenObj/mobileInput"}, {"text", phone}});
  Ok({{"cmd", "press"}, {"path", "Login/mobileLoginScreenObj/Mobile_Number_Next_Button"}});
  Ok({{"cmd", "wait"}, {"path", "Login/otpScreenObj"}, {"timeout", 15}});
  const auto otp = roomscenario::HttpGet(service_->Url() + "/dev/otp?phone=91" + phone);
  ASSERT_TRUE(otp.body.is_object() && otp.body.contains("code")) << otp.body.dump();
  const std::string code = otp.body["code"].is_string() ? otp.body["code"].get<std::string>() : otp.body["code"].dump();
  Ok({{"cmd", "type"}, {"path", "Login/otpScreenObj/otpBoxInput"}, {"text", code}});
  Ok({{"cmd", "wait"}, {"path", "Login/otpScreenObj/tickImageObj"}, {"timeout", 15}});
  Ok({{"cmd", "press"}, {"path", "Login/otpScreenObj/OTPNextButtonClick"}});
  Ok({{"cmd", "type"}, {"path", "Login/aboutTellScreenObj/nameInput"}, {"text", "Asha"}});
  Ok({{"cmd", "press"}, {"path", "Login/aboutTellScreenObj/About_NextButtonClick"}});
  Ok({{"cmd", "wait"}, {"path", "Login/pinDialog"}, {"timeout", 15}});
  Ok({{"cmd", "type"}, {"path", "Login/pinDialog/pinInputField"}, {"text", "4321"}});
  Ok({{"cmd", "press"}, {"path", "Login/pinDialog/PinDialogButtonClick"}});
  ASSERT_TRUE(Until([&] { return Screen() == "Main" && !Text("Main/header/Top_Wallet_ButtonClick/balanceTopTxt").empty(); }, 30))
      << Screen() << " " << Text("Main/header/Top_Wallet_ButtonClick/balanceTopTxt");
  EXPECT_EQ(Text("Main/header/loudLearTopTxt").rfind("Asha", 0), 0u) << Text("Main/header/loudLearTopTxt");
  EXPECT_EQ(Text("Main/header/Top_Wallet_ButtonClick/balanceTopTxt"), "550");  // the sandbox's start money and bonus
  // A fresh install's first lobby offers the referral code over it; the player skips it.
  EXPECT_EQ(Text("Main/parentObj/RefferalPanel/title"), "Referral code");
  Ok({{"cmd", "press"}, {"path", "Main/parentObj/RefferalPanel/BackButtonClick"}});
  Cmd({{"cmd", "advance"}, {"seconds", 0.5}});

  const fs::path shot = dir_ / "lobby.png";
  Ok({{"cmd", "screenshot"}, {"path", shot.string()}});
  auto s = render::LoadSprite(shot);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->width, kW);
  ASSERT_EQ(s->height, kH);
  const auto name = HeaderPart("loudLearTopTxt"), balance = HeaderPart("balanceTopTxt"),
             email = HeaderPart("accountTopTxt");
  ASSERT_GT(name.w, 0);
  ASSERT_GT(balance.w, 0);
  ASSERT_GT(email.w, 0);
  auto white = [](Pixel p) { return p.r > 200 && p.g > 200 && p.b > 200; };
  auto dark = [](Pixel p) { return p.r + p.g + p.b < 200; };
  // White letters of the name on the navy header; the empty e-mail line below has none.
  EXPECT_GT(Count(*s, name, white), 100);
  EXPECT_LT(Count(*s, email, white), 5);
  // Dark digits on the gold wallet pill.
  EXPECT_GT(Count(*s, balance, dark), 80);
}

}  // namespace
