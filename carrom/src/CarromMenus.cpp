// In-match controls of the carrom screen and the way back to the lobby.
#include "carrom/CarromMenus.h"

#include "carrom/CarromScreen.h"
#include "carrom/CurtainAnimator.h"
#include "engine/runtime/App.h"
#include "engine/ui/Button.h"

namespace carrom {

// Builds the in-match panels and buttons under the screen's own object and runs what they do.
// Awake creates the nodes by name and the later methods find them by the same names, so a rename
// has to be made in both places. Settings go through hooks that may be empty. The ways out end in
// ToLobby, which alone loads the lobby scene, and the home and share panels stay hidden until
// CurtainClosed.
CarromMenus::CarromMenus(CarromScreen& screen, CarromMenuHooks hooks) : screen_(screen), hooks_(std::move(hooks)) {}

// Returns the panel of that name, or makes a hidden one. CarromScreen::MakeUi has already created
// winScreen and inactivityObj when this component is added, so those are reused and not doubled.
engine::GameObject* CarromMenus::Panel(const char* name) {
  engine::GameObject* root = gameObject();
  if (auto* found = root->FindChild(name)) return found;
  engine::GameObject* panel = root->CreateChild(name);
  panel->SetActive(false);
  return panel;
}

void CarromMenus::AddButton(engine::GameObject* parent, const std::string& name, std::function<void()> run) {
  parent->CreateChild(name)->AddComponent<engine::ui::Button>()->onClick.AddListener(Bind(std::move(run)));
}

void CarromMenus::Awake() {
  engine::GameObject* root = gameObject();
  engine::GameObject* settings = Panel("settingsScreenObj");
  engine::GameObject* menu = Panel("menuScreenObj");
  engine::GameObject* exit = Panel("exitPanel");
  engine::GameObject* quit = Panel("quitPanel");
  for (const char* mark : {"soundOn", "soundOff", "vibOn", "vibOff"}) settings->CreateChild(mark);
  Panel("home");
  Panel("share");
  AddButton(root, "SettingsButtonClick", [this] { SettingsButtonClick(); });
  AddButton(settings, "SettingsCloseButtonClick", [this] { SettingsCloseButtonClick(); });
  AddButton(settings, "SoundButtonClick", [this] { SoundButtonClick(); });
  AddButton(settings, "VibrationButtonClick", [this] { VibrationButtonClick(); });
  AddButton(root, "MenuButtonClick", [this] { MenuButtonClick(); });
  AddButton(menu, "MenuCloseButtonClick", [this] { MenuCloseButtonClick(); });
  AddButton(menu, "LobbyButtonClick", [this] { LobbyButtonClick(); });
  AddButton(exit, "MenuSubButtonClick (0)", [this] { MenuSubButtonClick(0); });
  AddButton(exit, "MenuSubButtonClick (1)", [this] { MenuSubButtonClick(1); });
  AddButton(root, "OnQuitClicked", [this] { OnQuitClicked(); });
  AddButton(quit, "OnCancelQuitClicked", [this] { OnCancelQuitClicked(); });
  AddButton(quit, "LeaveAndGoHome", [this] { LeaveAndGoHome(); });
  // Panel finds the node made above, so this adds a button to it and no second panel.
  AddButton(Panel("home"), "LeaveAndGoHome", [this] { LeaveAndGoHome(); });
  AddButton(Panel("share"), "ShareScore", [this] { ShareScore(); });
  AddButton(Panel("inactivityObj"), "KickedDueToInactivity", [this] { KickedDueToInactivity(); });
  Panel("winScreen")->CreateChild("Curtain")->AddComponent<CurtainAnimator>(*this);
  // Runs last because it looks up the four marks created above.
  ManageSoundButtons();
}

void CarromMenus::Click() {
  if (hooks_.buttonClick) hooks_.buttonClick();
}

// Stored values are 1 for off, so a missing hook counts as on. When getSound gives 1, soundOff is
// shown and soundOn hidden.
void CarromMenus::ManageSoundButtons() {
  const bool soundOff = hooks_.getSound && hooks_.getSound() == 1;
  const bool vibOff = hooks_.getVibration && hooks_.getVibration() == 1;
  engine::GameObject* settings = gameObject()->FindChild("settingsScreenObj");
  settings->FindChild("soundOn")->SetActive(!soundOff);
  settings->FindChild("soundOff")->SetActive(soundOff);
  settings->FindChild("vibOn")->SetActive(!vibOff);
  settings->FindChild("vibOff")->SetActive(vibOff);
}

void CarromMenus::ShowPanel(const char* name, bool shown) {
  Click();
  gameObject()->FindChild(name)->SetActive(shown);
}

void CarromMenus::SettingsButtonClick() { ShowPanel("settingsScreenObj", true); }
void CarromMenus::SettingsCloseButtonClick() { ShowPanel("settingsScreenObj", false); }
void CarromMenus::MenuButtonClick() { ShowPanel("menuScreenObj", true); }
void CarromMenus::MenuCloseButtonClick() { ShowPanel("menuScreenObj", false); }

// Flips a pair of marks and stores 1 when the on mark was showing (1 means off); true when on now.
bool CarromMenus::ToggleMarks(const char* onMark, const char* offMark, const std::function<void(int)>& store) {
  Click();
  engine::GameObject* settings = gameObject()->FindChild("settingsScreenObj");
  // The old state is read from the mark on screen and not from the stored setting, so the marks
  // must agree with the settings beforehand; ManageSoundButtons sees to that in Awake. It is read
  // before either mark changes. With the on mark showing, 1 is stored, the off mark appears and
  // the result is false.
  const bool wasOn = settings->FindChild(onMark)->activeSelf();
  if (store) store(wasOn ? 1 : 0);
  settings->FindChild(onMark)->SetActive(!wasOn);
  settings->FindChild(offMark)->SetActive(wasOn);
  return !wasOn;
}

void CarromMenus::SoundButtonClick() { ToggleMarks("soundOn", "soundOff", hooks_.setSound); }

void CarromMenus::VibrationButtonClick() {
  // ToggleMarks stores the setting first, and the sample buzz follows only when vibration has just
  // been turned on.
  if (ToggleMarks("vibOn", "vibOff", hooks_.setVibration) && hooks_.vibrate) hooks_.vibrate();
}

void CarromMenus::LobbyButtonClick() {
  gameObject()->FindChild("menuScreenObj")->SetActive(false);
  gameObject()->FindChild("exitPanel")->SetActive(true);
}

void CarromMenus::MenuSubButtonClick(int no) {
  Click();
  if (no != 1) return;
  screen_.SetTimeScale(1.0f);
  screen_.PlaySound("click");
  screen_.StopSound("gameover");
  screen_.StopSound("tick");
  // The room is given up before ToLobby, because loading the lobby scene takes this screen and its
  // menus away.
  screen_.LeaveRoom();
  ToLobby();
}

void CarromMenus::OnQuitClicked() {
  screen_.PlaySound("click");
  gameObject()->FindChild("quitPanel")->SetActive(true);
}

void CarromMenus::OnCancelQuitClicked() {
  screen_.PlaySound("click");
  gameObject()->FindChild("quitPanel")->SetActive(false);
}

// From the quit panel during the match, or from the result's home button. Either way the seat
// is given up (the other phone is told at once rather than timing our turns out) and the lobby
// runs at full speed even if the other player had paused us.
void CarromMenus::LeaveAndGoHome() {
  screen_.PlaySound("click");
  screen_.StopSound("gameover");
  screen_.SetTimeScale(1.0f);
  screen_.LeaveRoom();
  GoBackToMenu();
}

// Stops the turn's ticking sound, which LeaveAndGoHome leaves to this step after it has stopped
// the game over sound.
void CarromMenus::GoBackToMenu() {
  screen_.StopSound("tick");
  ToLobby();
}

void CarromMenus::ShareScore() { screen_.PlaySound("click"); }

void CarromMenus::CloseCurtain() {
  // The check lets a result be shown without a curtain; nothing is closed then.
  if (auto* curtain = gameObject()->Find("winScreen/Curtain")) curtain->GetComponent<CurtainAnimator>()->Close();
}

void CarromMenus::CurtainClosed() {
  gameObject()->FindChild("home")->SetActive(true);
  gameObject()->FindChild("share")->SetActive(true);
}

void CarromMenus::KickedDueToInactivity() { ToLobby(); }

// Every way out: lobby music, landscape, then the lobby screen.
void CarromMenus::ToLobby() {
  if (hooks_.startLobbyMusic) hooks_.startLobbyMusic();
  app().screen().orientation = engine::Orientation::LandscapeLeft;
  if (app().inFrame()) {
    app().LoadScene("Main");  // at the end of this frame
  } else {
    // Pressed between frames: loading now would destroy the button inside its own click.
    app().mainQueue().Post(Bind([this] { app().LoadScene("Main"); }));
  }
}

}  // namespace carrom
