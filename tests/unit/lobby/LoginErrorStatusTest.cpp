// Sign-in answers that come with an HTTP error status are failed transfers: whatever their body
// says, no token is stored and the lobby does not open. A 200 answer of the same steps signs in.
#include <gtest/gtest.h>

#include "core/DataManager.h"
#include "core/WaitPanelManager.h"
#include "engine/net/http/HttpClient.h"
#include "engine/os/GoogleSignIn.h"
#include "engine/runtime/App.h"
#include "engine/store/MemoryPreferenceStore.h"
#include "engine/ui/Layout.h"
#include "lobby/LoginManager.h"
#include "lobby/UiBinding.h"
#include "PlayerInput.h"
#include "testsupport/LoopbackServer.h"
#include "testsupport/PumpUntil.h"

namespace lobby {
namespace {

// Plays the sign-in screen through each of four steps against a loopback server and checks what
// the server's answer leaves behind. The fixture registers the answers, builds the Login scene
// and, in Run, makes the taps that lead to the step's request, then waits until it has been
// answered. The tests afterwards read the preference store, the scene name and the panels. Time
// moves only through the fixture's manual clock, so nothing happens on the screen unless frames
// are pumped.
enum class Step { CodeCheck, PinCheck, PinSet, Google };

// The constructor serves the case's answer under this path and Run looks for the same path among
// the requests seen, so a wrong entry here ends in a wait that fails.
const char* PathOf(Step s) {
  switch (s) {
    case Step::CodeCheck: return "/api/v1/auth/player/verify";
    case Step::PinCheck: return "/api/v1/players/checkpin";
    case Step::PinSet: return "/api/v1/players/pin";
    case Step::Google: return "/api/v1/auth/player/registeremail";
  }
  return "";
}

// The sign-in screen against a loopback server that answers each step as the case says.
class SignInAnswers {
 public:
  explicit SignInAnswers(Reply answer, Step step) : step_(step) {
    // The phone lookup decides which panel follows: 404 leads to the code screen, 200 to the
    // passcode dialog. This 404 belongs to the normal flow and is not the refusal under test.
    server.Serve("/api/v1/auth/getbyphone",
                 step == Step::CodeCheck ? Reply{404, R"({"success":false,"error":"Player not found"})", "application/json"}
                                         : Reply{200, R"({"success":true,"data":{"_id":"p1"}})", "application/json"});
    server.Serve("/api/v1/auth/player/register", {200, R"({"success":true})", "application/json"});
    server.Serve(PathOf(step), std::move(answer));
    google.desktopHost = true;
    // Google itself succeeds in every case, so a refusal can come only from the server's
    // registration answer.
    google.signInResult = {engine::SignInStatus::Success, {"a@b.in", "Asha", "", "id-token"}, {}};
    // The root and login pointers are set while the scene is built and stay null before that. A
    // failed assertion here leaves only this lambda, not the test.
    app.RegisterScene("Login", [this](engine::App& a) {
      a.CreateObject("DataManager")->AddComponent<core::DataManager>(core::DataManagerDef{&prefs, &http, server.Url("")});
      engine::GameObject* wait = a.CreateObject("WaitPanelManager");
      wait->CreateChild("panelObj")->SetActive(false);
      wait->AddComponent<core::WaitPanelManager>();
      root = layouts.InstantiateRoot(a, "Login");
      ASSERT_NE(root, nullptr) << layouts.error();
      LoginManagerDef def;
      def.google = &google;
      login = root->AddComponent<LoginManager>(def);
    });
    // One bare object is enough, since the tests only ask for the scene's name.
    app.RegisterScene("Main", [](engine::App& a) { a.CreateObject("Main"); });
    app.LoadScene("Login");
    Frames(0.05);
  }

  // Drives the step up to its request and waits for its answer to be handled.
  void Run() {
    switch (step_) {
      case Step::CodeCheck:
      case Step::PinCheck:
        Press("ludoSignFirstScreenObj/LoginButtonClick");
        Press("mobileLoginScreenObj/MobileTickButtonClick");
        Type("mobileLoginScreenObj/mobileInput", "9876543210");
        Press("mobileLoginScreenObj/Mobile_Number_Next_Button");
        // No button follows the code: typing its four digits has to send the check, while the
        // passcode waits for its button.
        if (step_ == Step::CodeCheck) {
          ASSERT_TRUE(Until([&] { return root->Find("otpScreenObj")->activeSelf(); }));
          Type("otpScreenObj/otpBoxInput", "1234");
        } else {
          ASSERT_TRUE(Until([&] { return root->Find("pinDialog")->activeSelf(); }));
          Type("pinDialog/pinInputField", "2468");
          Press("pinDialog/PinDialogButtonClick");
        }
        break;
      case Step::PinSet:
        // Skips the phone number and opens the dialog directly, on the app's queue like a tap.
        // Opened with 1, its button must post to the passcode-set path, not the check.
        app.Call([this] { login->OpenPinDialog(1); });
        Type("pinDialog/pinInputField", "2468");
        Press("pinDialog/PinDialogButtonClick");
        break;
      case Step::Google:
        Press("ludoSignFirstScreenObj/SignInWithGoogle");
        break;
    }
    // Both conditions are needed: nothing is in flight before the request goes out either, and a
    // request the server has seen may still await its answer. The prefix match lets a query string
    // follow the path.
    ASSERT_TRUE(Until([&] {
      for (const auto& r : server.Seen())
        if (r.target.rfind(PathOf(step_), 0) == 0) return http.InFlight() == 0;
      return false;
    })) << PathOf(step_) << " never answered";
    // The passcode steps open the lobby a second after their message.
    Frames(1.5);
  }

  // Steps of 0.02 seconds let timers and queued calls run in between; Frames(0.05) gives three
  // frames.
  void Frames(double seconds) {
    for (double t = 0; t < seconds; t += 0.02) {
      clock.Advance(0.02);
      app.Frame();
    }
  }
  bool Until(const std::function<bool()>& done) {
    return testsupport::PumpUntil([&] { Frames(0.02); }, done, 10);
  }
  void Press(const char* path) { testinput::Press(app, root, path); }
  void Type(const char* path, const char* text) { testinput::Type(app, root, path, text); }

  // Declaration order matters: the app is built from the clock, and the HTTP client and Google
  // sign-in from the app's queue.
  LoopbackServer server;
  engine::ManualClock clock;
  engine::App app{clock};
  engine::HttpClient http{app.mainQueue()};
  engine::RecordingGoogleSignIn google{app.mainQueue()};
  engine::MemoryPreferenceStore prefs;
  engine::ui::LayoutLibrary layouts;
  engine::GameObject* root = nullptr;
  LoginManager* login = nullptr;

 private:
  Step step_;
};

TEST(SignInErrorStatus, NeverSignsInNorStoresAToken) {
  // Indexed by the enum's value, so the order must match Step: PinSet is 2, "passcode set".
  const char* names[] = {"code check", "passcode check", "passcode set", "Google registration"};
  const Reply refusals[] = {
      {500, R"({"error":"Internal error"})", "application/json"},               // no "success": passes "not false"
      {401, R"({"success":true,"token":"t9","playerId":"p9"})", "application/json"},  // a lying body
      {502, "Bad Gateway", "text/html"},                                          // no JSON at all
      {404, "", "text/plain"},
  };
  for (Step step : {Step::CodeCheck, Step::PinCheck, Step::PinSet, Step::Google}) {
    for (const Reply& refusal : refusals) {
      SCOPED_TRACE(std::string(names[static_cast<int>(step)]) + " " + std::to_string(refusal.status) + " " +
                   refusal.body);
      // A new fixture for each pair keeps one case's stored preferences out of the next.
      SignInAnswers s(refusal, step);
      s.Run();
      // The default tells a missing token from an empty one: a stored empty string would read as
      // "" and fail.
      if (step == Step::PinSet) EXPECT_FALSE(s.prefs.HasKey("token"));
      else EXPECT_EQ(s.prefs.GetString("token", "<none>"), "<none>");
      // Only the refused body's id is ruled out, because the phone lookup has already supplied
      // "p1".
      EXPECT_NE(s.prefs.GetString("playerId"), "p9");
      EXPECT_FALSE(s.prefs.HasKey("LoginValue"));
      EXPECT_FALSE(s.prefs.HasKey("mobilenumber"));
      EXPECT_EQ(s.app.sceneName(), "Login");
      EXPECT_FALSE(s.root->Find("otpScreenObj/tickImageObj")->activeSelf());
      EXPECT_EQ(GetText(s.root, "pinDialog/msgTextPin").find("Successfully"), std::string::npos);
    }
  }
}

// Uses the very body that comes with 401 above, so the status alone makes the difference. It also
// shows that the steps really reach a sign-in, without which the refusals would prove nothing.
TEST(SignInErrorStatus, TheSameStepsWithASuccessStatusSignIn) {
  const Reply ok{200, R"({"success":true,"token":"t9","playerId":"p9"})", "application/json"};
  for (Step step : {Step::CodeCheck, Step::PinCheck, Step::Google}) {
    SCOPED_TRACE(PathOf(step));
    SignInAnswers s(ok, step);
    s.Run();
    EXPECT_EQ(s.prefs.GetString("token"), "t9");
    EXPECT_EQ(s.prefs.GetString("playerId"), "p9");
    if (step == Step::CodeCheck) EXPECT_TRUE(s.root->Find("otpScreenObj/tickImageObj")->activeSelf());
    else EXPECT_EQ(s.app.sceneName(), "Main");
  }
  SignInAnswers set(ok, Step::PinSet);
  set.Run();
  EXPECT_EQ(set.app.sceneName(), "Main");
}

}  // namespace
}  // namespace lobby
