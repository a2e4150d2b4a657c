// The sign-in screen's checks and its message lines, on a headless screen without a service.
#include <gtest/gtest.h>

#include "core/DataManager.h"
#include "engine/runtime/App.h"
#include "engine/store/MemoryPreferenceStore.h"
#include "engine/ui/Layout.h"
#include "lobby/LoginChecks.h"
#include "lobby/LobbyScreens.h"
#include "lobby/LoginManager.h"
#include "lobby/UiBinding.h"
#include "PlayerInput.h"

namespace lobby {
namespace {

// Checks the sign-in rules first as plain functions, then through the real "Login" layout with
// typed text and pressed buttons. The functions turn input into a message, or into no value when
// the step may go on, and the screen shows such messages in the text line of the step concerned.
// Most of those lines clear after a few seconds, so the tests run frames up to just before the
// limit and then past it. A stored "LoginValue" links the parts: leaving sign-in writes it, and a
// start that finds it goes straight to the lobby.
TEST(LoginChecks, Messages) {
  struct Case {
    bool ticked;
    const char* typed;
    std::optional<std::string> next;
  } cases[] = {{false, "9876543210", "Please agree terms"},
               {false, "", "Please agree terms"},
               {true, "987654321", "Invalid mobile number"},
               {true, "", "Invalid mobile number"},
               {true, "9876543210", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(MobileNextMessage(c.ticked, c.typed), c.next) << c.typed;
  // Unlike the Next check, the lookup has a message of its own for an empty number.
  EXPECT_EQ(LookupMessage(""), "Enter mobile number");
  EXPECT_EQ(LookupMessage("987654321"), "Invalid mobile number");
  EXPECT_EQ(LookupMessage("9876543210"), std::nullopt);
  EXPECT_EQ(OtpNextMessage("123"), "Please enter OTP");
  // Four digits still give a message and not an empty result, because Next is no way forward until
  // the code has been accepted.
  EXPECT_EQ(OtpNextMessage("1234"), "Please wait otp checking...");
  EXPECT_EQ(PinMessage("123"), "Invalid Pin Number");
  EXPECT_EQ(PinMessage("1234"), std::nullopt);
  for (const char* code : {"IN-AS", "IN-TG", "IN-OR", "IN-NL", "IN-AP", "IN-ML", "IN-SK", "IN-TN"})
    EXPECT_TRUE(IsRestrictedState(code)) << code;
  EXPECT_FALSE(IsRestrictedState("IN-MH"));
  // An unknown state, given as an empty code, does not count as restricted.
  EXPECT_FALSE(IsRestrictedState(""));
}

// The real layout with a DataManager and no backend: no request can go out.
class LoginScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    app.RegisterScene("Login", [this](engine::App& a) {
      auto* dmObj = a.CreateObject("DataManager");
      // Created before the layout and LoginManager, so the shared data and its store are in place
      // when the screen starts.
      dmObj->AddComponent<core::DataManager>(core::DataManagerDef{&prefs});
      root = layouts.InstantiateRoot(a, "Login");
      ASSERT_NE(root, nullptr) << layouts.error();
      login = root->AddComponent<LoginManager>(LoginManagerDef{});
    });
    // A bare scene is enough, because the tests only check that sign-in leads to "Main".
    app.RegisterScene("Main", [](engine::App& a) { a.CreateObject("Main"); });
    app.LoadScene("Login");
    Run(0.05);
  }
  void Run(double seconds) {
    // Runs 0.02 s frames until the asked time is reached or passed, so 0.05 gives three. Waits in
    // the tests therefore stay at least 0.1 s away from a limit, where one frame more or less does
    // not matter.
    for (double t = 0; t < seconds; t += 0.02) {
      clock.Advance(0.02);
      app.Frame();
    }
  }
  void Press(const char* path) { testinput::Press(app, root, path); }
  void Type(const char* path, const char* text) { testinput::Type(app, root, path, text); }
  // Switches an object on directly and skips the steps that normally lead to it. The path must
  // exist.
  void Show(const char* path) { root->Find(path)->SetActive(true); }
  std::string Shown(const char* path) { return GetText(root, path); }

  engine::ManualClock clock;
  engine::App app{clock};
  engine::MemoryPreferenceStore prefs;
  engine::ui::LayoutLibrary layouts;
  engine::GameObject* root = nullptr;
  LoginManager* login = nullptr;
};

TEST_F(LoginScreen, PhoneMessagesClearAfterThreeSeconds) {
  EXPECT_TRUE(root->Find("ludoSignFirstScreenObj")->activeSelf());
  Press("ludoSignFirstScreenObj/LoginButtonClick");
  EXPECT_TRUE(root->Find("mobileLoginScreenObj")->activeInHierarchy());
  Type("mobileLoginScreenObj/mobileInput", "9876543210");
  Press("mobileLoginScreenObj/Mobile_Number_Next_Button");
  EXPECT_EQ(Shown("mobileLoginScreenObj/msgText"), "Please agree terms");
  // The two waits sit on either side of the limit: the text is still there after 2.9 s and gone
  // after 3.1 s.
  Run(2.9);
  EXPECT_EQ(Shown("mobileLoginScreenObj/msgText"), "Please agree terms");
  Run(0.2);
  EXPECT_EQ(Shown("mobileLoginScreenObj/msgText"), "");

  Press("mobileLoginScreenObj/MobileTickButtonClick");
  EXPECT_TRUE(login->isMobileTick);
  EXPECT_TRUE(root->Find("mobileLoginScreenObj/MobileTickButtonClick/tickImage")->activeSelf());
  // One digit short, with the terms now ticked, so only the number can be refused.
  Type("mobileLoginScreenObj/mobileInput", "987654321");
  Press("mobileLoginScreenObj/Mobile_Number_Next_Button");
  EXPECT_EQ(Shown("mobileLoginScreenObj/msgText"), "Invalid mobile number");

  // Closing also empties the input, so reopening the step does not bring back the old number.
  Press("mobileLoginScreenObj/CloseMobileNumberButtonClick");
  EXPECT_FALSE(root->Find("mobileLoginScreenObj")->activeSelf());
  EXPECT_TRUE(root->Find("ludoSignFirstScreenObj")->activeSelf());
  EXPECT_EQ(Part<engine::ui::InputField>(root, "mobileLoginScreenObj/mobileInput")->text(), "");
}

TEST_F(LoginScreen, CodePinNameAndReferralMessages) {
  // Next on the code screen without an accepted code (the screens are shown as the flow would).
  Show("otpScreenObj");
  Type("otpScreenObj/otpBoxInput", "123");
  Press("otpScreenObj/OTPNextButtonClick");
  EXPECT_EQ(Shown("otpScreenObj/msgOtpTxt"), "Please enter OTP");

  // The name step's message goes after 2.5 s.
  Show("aboutTellScreenObj");
  // Pressed with nothing typed, which is what brings up the message.
  Press("aboutTellScreenObj/About_NextButtonClick");
  EXPECT_EQ(Shown("aboutTellScreenObj/msgDropDown"), "Please enter your name");
  Run(2.4);
  EXPECT_EQ(Shown("aboutTellScreenObj/msgDropDown"), "Please enter your name");
  Run(0.2);
  EXPECT_EQ(Shown("aboutTellScreenObj/msgDropDown"), "");

  // Passcode: the dialog's texts by mode; a short PIN's message stays.
  app.Call([this] { login->OpenPinDialog(1); });
  EXPECT_EQ(Shown("pinDialog/pinDialogTitle"), "SET PASSCODE");
  EXPECT_EQ(Shown("pinDialog/PinDialogButtonClick/pinButtonTxt"), "VERIFY");
  // Opened again without closing, so mode 2 has to replace both texts left by mode 1.
  app.Call([this] { login->OpenPinDialog(2); });
  EXPECT_EQ(Shown("pinDialog/pinDialogTitle"), "ENTER PASSCODE");
  EXPECT_EQ(Shown("pinDialog/PinDialogButtonClick/pinButtonTxt"), "PROCEED");
  Type("pinDialog/pinInputField", "123");
  Press("pinDialog/PinDialogButtonClick");
  EXPECT_EQ(Shown("pinDialog/msgTextPin"), "Invalid Pin Number");
  // Twice as long as the phone message lasts, which shows that this line has no timer at all.
  Run(6);
  EXPECT_EQ(Shown("pinDialog/msgTextPin"), "Invalid Pin Number");
  Press("pinDialog/ClosePinDialogClick");
  EXPECT_FALSE(root->Find("pinDialog")->activeSelf());
  EXPECT_TRUE(root->Find("ludoSignFirstScreenObj")->activeSelf());

  app.Call([this] { login->OpenRefferalDialog(); });
  Press("refferalDialog/RefferButtonClick");
  EXPECT_EQ(Shown("refferalDialog/msgTextRefer"), "Please Enter Refer Code");
  Run(3.1);
  EXPECT_EQ(Shown("refferalDialog/msgTextRefer"), "");
  // An empty code keeps the player on the sign-in screen; only Skip below moves on.
  EXPECT_EQ(app.sceneName(), "Login");
  Press("refferalDialog/SkipButtonClick");
  EXPECT_EQ(app.sceneName(), "Main");
  // Skipping the referral still counts as signed in. The next test starts from this stored value.
  EXPECT_EQ(prefs.GetString("LoginValue"), "Y");
}

TEST(LoginStart, LoginValueSkipsToTheLobby) {
  engine::ManualClock clock;
  engine::App app{clock};
  engine::MemoryPreferenceStore prefs;
  // Stored before the scene loads, because the sign-in screen looks at it when it starts.
  prefs.SetString("LoginValue", "Y");
  engine::ui::LayoutLibrary layouts;
  app.RegisterScene("Login", [&](engine::App& a) {
    a.CreateObject("DataManager")->AddComponent<core::DataManager>(core::DataManagerDef{&prefs});
    layouts.InstantiateRoot(a, "Login")->AddComponent<LoginManager>(LoginManagerDef{});
  });
  app.RegisterScene("Main", [](engine::App& a) { a.CreateObject("Main"); });
  app.LoadScene("Login");
  for (int i = 0; i < 3; ++i) {
    clock.Advance(0.02);
    app.Frame();
  }
  EXPECT_EQ(app.sceneName(), "Main");
  // The test never sets this key, so the skip wrote it. With 1 stored, the lobby does not offer
  // the referral code.
  EXPECT_EQ(prefs.GetInt("OpenReffer"), 1);
}

TEST(StartupScreens, OpenUprightEvenAfterALandscapeMatch) {
  engine::ManualClock clock;
  engine::App app{clock};
  engine::MemoryPreferenceStore prefs;
  engine::ui::LayoutLibrary layouts;
  LobbyScreensDef def;
  def.layouts = &layouts;
  def.longLived = [&](engine::App& a) {
    // The check keeps this to one DataManager even if the function runs for every screen loaded
    // below.
    if (core::DataManager::Instance == nullptr)
      a.CreateObject("DataManager")->AddComponent<core::DataManager>(core::DataManagerDef{&prefs});
  };
  RegisterLobbyScreens(app, def);
  for (const char* screen : {"Studio", "Splash", "Login"}) {
    // Turned back to landscape before each load; otherwise the upright setting left by "Studio"
    // would let "Splash" and "Login" pass without doing anything.
    app.screen().orientation = engine::Orientation::LandscapeLeft;
    app.LoadScene(screen);
    clock.Advance(0.02);
    app.Frame();
    EXPECT_EQ(app.screen().orientation, engine::Orientation::Portrait) << screen;
  }
}

}  // namespace
}  // namespace lobby
