// The automation commands against a headless app on the manual clock.
#include <gtest/gtest.h>

#include "app/control/ControlChannel.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"

using namespace engine;
using app::control::ControlChannel;
using app::control::ControlHooks;
using nlohmann::json;

namespace {

// Most nodes serve a particular refusal or query: lockedInput is read-only, disabled cannot be
// pressed, and hidden is inactive. Tests index into the children by position, so new nodes belong
// after the existing ones.
const char* kLogin = R"({
  "name": "Login",
  "children": [
    {"name": "mobileLoginScreenObj", "children": [
      {"name": "mobileInput", "components": {"input": {"contentType": "integer", "characterLimit": 10}}},
      {"name": "Mobile_Number_Next_Button", "components": {"button": {}}},
      {"name": "lockedInput", "components": {"input": {"readOnly": true}}},
      {"name": "disabled", "components": {"button": {"interactable": false}}},
      {"name": "hidden", "active": false, "components": {"button": {}}}
    ]},
    {"name": "msgText", "components": {"text": {"text": ""}}}
  ]})";

// Shows a message 2 s of game time after the button is pressed; records typed numbers.
class LoginPanel : public Behaviour {
 public:
  // The lookups are dereferenced without a check, so the panel may only be added to a root whose
  // children and components are already built, as Rig does with the result of BuildRoot.
  void Awake() override {
    Node* root = gameObject();
    msg = root->Find("msgText")->GetComponent<ui::Text>();
    root->Find("mobileLoginScreenObj/Mobile_Number_Next_Button")->GetComponent<ui::Button>()->onClick.AddListener([this] {
      // The delay runs on the app's time, so on the manual clock the message appears only once
      // commands have advanced it by 2 s.
      Invoke("ShowMessage", 2.0, [this] { msg->text = "Invalid Mobile Number"; });
    });
    auto* input = root->Find("mobileLoginScreenObj/mobileInput")->GetComponent<ui::InputField>();
    input->onValueChanged.AddListener([this](const std::string& t) { changes.push_back(t); });
    input->onEndEdit.AddListener([this](const std::string& t) { ends.push_back(t); });
  }
  // Both callbacks append to one list, so a test can check the order between pause and focus
  // notices, not only their number.
  void OnApplicationPause(bool paused) override { notices.push_back(paused ? "pause" : "resume"); }
  void OnApplicationFocus(bool focused) override { notices.push_back(focused ? "focus" : "blur"); }
  using Node = engine::GameObject;
  ui::Text* msg = nullptr;
  std::vector<std::string> changes, ends, notices;
};

// Member order matters here: app is built from clock, and channel from app and clock, so each must
// be declared after what it refers to.
struct Rig {
  ManualClock clock;
  App app{clock};
  ui::LayoutLibrary layouts{"/nonexistent"};
  LoginPanel* panel = nullptr;
  ControlChannel channel;
  std::map<std::string, json> prefs{{"LoginValue", "N"}, {"SelectedAvatarIndex", -1}};

  // Hooks() runs while channel is being initialized, before prefs is constructed. That works
  // because the lambdas capture only this and read prefs when a command arrives; Hooks() itself
  // must not touch prefs.
  explicit Rig(bool withHooks = true) : channel(app, &clock, withHooks ? Hooks() : ControlHooks{}) {
    app.RegisterScene("Login", [this](App& a) {
      // panel is set by the scene builder, so it is usable only after Login is loaded and must not
      // be used once another scene has replaced it.
      panel = layouts.BuildRoot(a, json::parse(kLogin))->AddComponent<LoginPanel>();
    });
    app.RegisterScene("Main", [](App& a) { a.CreateObject("Main"); });
    app.LoadScene("Login");
    // The overlay is a second root marked to outlive scene loads. It lets tests check path lookup
    // across roots and what remains after Main replaces Login.
    GameObject* overlay = app.CreateObject("WaitPanelManager");
    overlay->CreateChild("panel")->AddComponent<ui::Text>()->text = "Please wait";
    DontDestroyOnLoad(overlay);
  }
  ControlHooks Hooks() {
    ControlHooks h;
    // The count check comes first because operator[] on a map would insert the missing key; an
    // unknown key gives null instead.
    h.pref = [this](const std::string& key) { return prefs.count(key) ? prefs[key] : json(); };
    h.log = [](std::uint64_t since) {
      json lines = json::array();
      for (std::uint64_t n = std::max<std::uint64_t>(since, 1); n <= 3; ++n) lines.push_back({{"number", n}, {"text", "line"}});
      return lines;
    };
    return h;
  }
  // Handle may return no answer, which fails the test here but still gives the caller a null
  // value, so the remaining checks run.
  json Send(const std::string& line) {
    auto answer = channel.Handle(line);
    EXPECT_TRUE(answer.has_value()) << line;
    return answer.value_or(json());
  }
};

}  // namespace

TEST(Control, RefusalsSayWhy) {
  struct Case {
    const char* command;
    const char* error;
  };
  // The table separates causes that are easily confused: a path with no node, a node lacking the
  // needed component, and a component that refuses at the moment. The error texts are compared
  // exactly, so rewording one in the channel means changing it here.
  const Case cases[] = {
      {R"(not json)", "not a JSON object"},
      {R"([1,2])", "not a JSON object"},
      {R"({"path":"Login"})", "missing \"cmd\""},
      {R"({"cmd":"fly"})", "unknown command: fly"},
      {R"({"cmd":"text"})", "missing \"path\""},
      {R"({"cmd":"text","path":"Login/nothing"})", "no node at Login/nothing"},
      {R"({"cmd":"text","path":"Login/mobileLoginScreenObj"})", "no text at Login/mobileLoginScreenObj"},
      {R"({"cmd":"press","path":"Login/msgText"})", "no button at Login/msgText"},
      {R"({"cmd":"press","path":"Login/mobileLoginScreenObj/disabled"})", "not interactable"},
      {R"({"cmd":"press","path":"Login/mobileLoginScreenObj/hidden"})", "not active"},
      {R"({"cmd":"type","path":"Login/mobileLoginScreenObj/lockedInput","text":"1"})", "read only"},
      {R"({"cmd":"type","path":"Login/mobileLoginScreenObj/mobileInput"})", "missing \"text\""},
      {R"({"cmd":"type","path":"Login/msgText","text":"1"})", "no input field at Login/msgText"},
      {R"({"cmd":"pointer","phase":"hover","x":1,"y":2})", "unknown pointer phase: hover"},
      {R"({"cmd":"pointer","phase":"down","x":1})", "pointer needs \"phase\", \"x\" and \"y\""},
      {R"({"cmd":"pointer","phase":"down","x":1,"y":2,"space":"board"})", "unknown pointer space: board"},
      {R"({"cmd":"advance","seconds":-1})", "\"seconds\" must be 0 to 3600"},
      {R"({"cmd":"advance","seconds":"1"})", "\"seconds\" must be 0 to 3600"},
      {R"({"cmd":"wait","path":"Login/msgText","text":5})", "\"text\" must be text"},
      {R"({"cmd":"pref"})", "missing \"key\""},
      {R"({"cmd":"screenshot","path":"x.png"})", "no window"},
      {R"({"cmd":"pause","paused":"yes"})", "missing \"paused\" (true/false)"},
      {R"({"cmd":"focus"})", "missing \"focused\" (true/false)"},
  };
  // One rig serves all the cases, so a refused command must not leave state behind that changes a
  // later answer.
  Rig rig;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    json a = rig.Send(c.command);
    EXPECT_EQ(a["ok"], false);
    EXPECT_EQ(a["error"], c.error);
  }
  // With empty hooks the commands that depend on them must answer with an error rather than call
  // an unset function.
  Rig bare(false);
  EXPECT_EQ(bare.Send(R"({"cmd":"pref","key":"x"})")["error"], "no preference store");
  EXPECT_EQ(bare.Send(R"({"cmd":"log"})")["error"], "no log");
}

TEST(Control, QueriesReadTheTree) {
  Rig rig;
  // An id in the request comes back in the answer, which lets a caller match the two.
  EXPECT_EQ(rig.Send(R"({"cmd":"screen","id":7})"), json::parse(R"({"ok":true,"screen":"Login","id":7})"));
  json tree = rig.Send(R"({"cmd":"tree","path":"Login/mobileLoginScreenObj"})")["tree"];
  ASSERT_EQ(tree["children"].size(), 4u);  // the inactive button is left out
  // The whole object is compared, so a leaf must carry no children key and no extra fields.
  EXPECT_EQ(tree["children"][0], json::parse(R"({"name":"mobileInput","active":true,"text":"","interactable":true})"));
  EXPECT_EQ(tree["children"][2]["interactable"], false);  // read-only field
  // Two roots exist, yet a tree request without a path gives the screen's root and not the
  // persistent overlay.
  EXPECT_EQ(rig.Send(R"({"cmd":"tree"})")["tree"]["name"], "Login");
  // An inactive node is left out of the tree but can still be addressed by its path, so the answer
  // is false and not a missing-node error.
  EXPECT_EQ(rig.Send(R"({"cmd":"active","path":"Login/mobileLoginScreenObj/hidden"})")["active"], false);
  // A persistent object's root is named first.
  EXPECT_EQ(rig.Send(R"({"cmd":"text","path":"WaitPanelManager/panel"})")["text"], "Please wait");
  EXPECT_EQ(rig.Send(R"({"cmd":"pref","key":"SelectedAvatarIndex"})")["value"], -1);
  EXPECT_TRUE(rig.Send(R"({"cmd":"pref","key":"absent"})")["value"].is_null());
  EXPECT_EQ(rig.Send(R"({"cmd":"log","since":2})")["lines"].size(), 2u);
}

TEST(Control, PressTypeAndAdvanceDriveTheGame) {
  Rig rig;
  // Dropping the hyphen leaves the 11 digits 98765432101, and the limit of 10 then cuts the last
  // one. Cutting to 10 characters before filtering would leave only 987654321.
  json typed = rig.Send(R"({"cmd":"type","path":"Login/mobileLoginScreenObj/mobileInput","text":"98765-432101"})");
  EXPECT_EQ(typed["text"], "9876543210");
  // The text arrives as a whole: one change notice and one end-of-edit notice, not one per
  // character.
  EXPECT_EQ(rig.panel->changes, std::vector<std::string>{"9876543210"});
  EXPECT_EQ(rig.panel->ends, std::vector<std::string>{"9876543210"});

  EXPECT_EQ(rig.Send(R"({"cmd":"press","path":"Login/mobileLoginScreenObj/Mobile_Number_Next_Button"})")["ok"], true);
  // 1.9 s is just short of the 2 s delay, so the message must still be empty; the next 0.2 s
  // carries the time past it.
  EXPECT_EQ(rig.Send(R"({"cmd":"advance","seconds":1.9})")["ok"], true);
  EXPECT_EQ(rig.Send(R"({"cmd":"text","path":"Login/msgText"})")["text"], "");
  json a = rig.Send(R"({"cmd":"advance","seconds":0.2})");
  // 0.2 s in steps of 1/60 s makes 12 frames.
  EXPECT_EQ(a["frames"], 12);
  EXPECT_EQ(rig.Send(R"({"cmd":"text","path":"Login/msgText"})")["text"], "Invalid Mobile Number");
  // 1.9 + 0.2 = 2.1, so typing and pressing added no time of their own.
  EXPECT_NEAR(rig.app.time().unscaledTime, 2.1, 1e-9);

  EXPECT_EQ(rig.Send(R"({"cmd":"pointer","phase":"down","x":0.5,"y":-1.42,"space":"world"})")["ok"], true);
  // The advance gives the app a frame in which to take up the pointer event, even though 0.01 s is
  // shorter than a 1/60 s step.
  rig.Send(R"({"cmd":"advance","seconds":0.01})");
  EXPECT_TRUE(rig.app.input().PrimaryDown());
  EXPECT_EQ(rig.app.input().worldPosition(), (Vec2{0.5f, -1.42f}));
}

TEST(Control, ApplicationNoticesReachTheBehaviours) {
  Rig rig;
  // No advance is sent between the commands, so the notices have to be delivered while each
  // command is handled.
  for (const char* line : {R"({"cmd":"pause","paused":true})", R"({"cmd":"focus","focused":false})",
                           R"({"cmd":"focus","focused":true})", R"({"cmd":"pause","paused":false})"})
    EXPECT_EQ(rig.Send(line)["ok"], true) << line;
  EXPECT_EQ(rig.panel->notices, (std::vector<std::string>{"pause", "blur", "focus", "resume"}));
}

TEST(Control, APressThatChangesTheScreenIsSafe) {
  Rig rig;
  auto* button = rig.app.Find("Login/mobileLoginScreenObj/Mobile_Number_Next_Button")->GetComponent<ui::Button>();
  // The button belongs to the screen being replaced, so it must stay alive until its remaining
  // listeners have run. The panel's own listener fires too and leaves a delayed call pending on
  // the departing screen.
  button->onClick.AddListener([&] { rig.app.LoadScene("Main"); });
  button->onClick.AddListener([&] { rig.app.LoadScene("Main"); });  // runs after the first asked for the load
  EXPECT_EQ(rig.Send(R"({"cmd":"press","path":"Login/mobileLoginScreenObj/Mobile_Number_Next_Button"})")["ok"], true);
  // The new screen is in place by the next command, without an advance in between.
  EXPECT_EQ(rig.Send(R"({"cmd":"screen"})")["screen"], "Main");
  EXPECT_EQ(rig.Send(R"({"cmd":"text","path":"WaitPanelManager/panel"})")["text"], "Please wait");
  EXPECT_EQ(rig.Send(R"({"cmd":"active","path":"Login/msgText"})")["error"], "no node at Login/msgText");
}

TEST(Control, WaitFollowsRealTimeUntilTheTextShows) {
  Rig rig;
  // Nothing else moves the manual clock in this test, so the text can appear only if the wait
  // command itself advances the app while it waits.
  rig.panel->Invoke("late", 0.15, [&] { rig.panel->msg->text = "OTP sent"; });
  EXPECT_EQ(rig.Send(R"({"cmd":"wait","path":"Login/msgText","text":"OTP sent","timeout":5})")["ok"], true);
  EXPECT_GE(rig.app.time().time, 0.15);
  // A missing node is not refused at once as with other commands, because it may still appear;
  // only the timeout ends the wait.
  json late = rig.Send(R"({"cmd":"wait","path":"Login/none","timeout":0.1})");
  EXPECT_EQ(late["error"], "timeout");
  EXPECT_EQ(rig.Send(R"({"cmd":"wait","path":"Login/msgText"})")["ok"], true);  // active already
  EXPECT_EQ(rig.Send(R"({"cmd":"quit"})")["ok"], true);
  // Quit is visible in two places, the channel and the app, and both have to be set.
  EXPECT_TRUE(rig.channel.quitting());
  EXPECT_TRUE(rig.app.quitRequested());
}
