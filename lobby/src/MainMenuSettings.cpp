// The lobby's settings list, its switches and the account page's smaller buttons.
#include "core/DataManager.h"
#include "core/LocalizationManager.h"
#include "core/SoundManager.h"
#include "engine/log/DebugLog.h"
#include "engine/runtime/App.h"
#include "lobby/AccountSoundButton.h"
#include "lobby/LanguageSelectionPanel.h"
#include "lobby/LobbyData.h"
#include "lobby/MainMenuManager.h"
#include "lobby/PagePanel.h"
#include "lobby/SettingDialogManage.h"
#include "lobby/UiBinding.h"

namespace lobby {

namespace {

// Wires the settings list and the account page, and keeps the switch pictures in step with the
// stored choices. BindSettingControls attaches the handlers; each toggle writes its new value to
// DataManager and then calls UpdateUI, which redraws all three switches from the stored values, so
// no second copy of the state is kept here. The numbered settings entries are sent on to the
// wallet, support and page panels. Update has no part in this: it writes service answers to the
// log on two key presses.
constexpr const char* kSettingSwitches = "settingPanel/settingSwitches/";

// A switch shows the picture of its state, copied from the hidden state pictures it carries.
void ShowSwitch(engine::GameObject* root, const std::string& name, bool on) {
  // The sound switch, for example, copies from
  // "settingPanel/settingSwitches/settingSoundOnOff/onSprite" into the "switchImg" beside it.
  const std::string path = kSettingSwitches + name;
  auto* shown = Part<engine::ui::Image>(root, path + "/switchImg");
  auto* from = Part<engine::ui::Image>(root, path + (on ? "/onSprite" : "/offSprite"));
  // If either picture is missing, the switch keeps what it shows.
  if (shown && from) shown->sprite = from->sprite;
}

}  // namespace

void MainMenuManager::BindSettingControls() {
  auto* root = gameObject();
  // The sound button's behaviour is attached here, and ToggleSound later finds it by the same
  // path.
  if (auto* sound = root->Find("accountPanel/AccountSoundButton")) sound->AddComponent<AccountSoundButton>();
  // The buttons are named "1" to "10", and these numbers are the cases of Setting_Sub_ButtonClick;
  // renumbering one side means renumbering the other.
  for (int n = 1; n <= 10; ++n)
    OnClick(root, "settingPanel/Setting_Sub_ButtonClick/" + std::to_string(n), [this, n] { Setting_Sub_ButtonClick(n); });
  OnClick(root, std::string(kSettingSwitches) + "settingSoundOnOff", [this] { ToggleSound(); });
  OnClick(root, std::string(kSettingSwitches) + "settingVibrationOnOff", [this] { ToggleVibration(); });
  OnClick(root, std::string(kSettingSwitches) + "settingTouchOnOff", [this] { ToggleTouchEffect(); });
  OnClick(root, "settingPanel/Setting_Update_ButtonClick", [this] { Setting_Update_ButtonClick(); });
  OnClick(root, "settingPanel/Open_Setting_Setting_ButtonClick", [this] { Open_Setting_Setting_ButtonClick(); });
  OnClick(root, "accountPanel/Account_Help_ButtonClick", [this] { Account_Help_ButtonClick(); });
  OnClick(root, "accountPanel/RankButtonClick", [this] { RankButtonClick(); });
  OnClick(root, "accountPanel/LanguageSelection", [this] { LanguageSelection(); });
  OnClick(root, "accountPanel/Account_Edit_ButtonClick", [this] { Account_Edit_ButtonClick(); });
  OnClick(root, "accountPanel/Account_PlayToUse_ButtonClick", [this] { Account_PlayToUse_ButtonClick(); });
  OnClick(root, "accountPanel/Account_Bottom_Button",
          [this] { Account_Bottom_Button(gameObject()->Find("accountPanel/bonusInfo")); });
}

void MainMenuManager::Setting_Sub_ButtonClick(int n) {
  static constexpr const char* kNames[] = {"Add Cash",     "Transaction History", "Withdrawals", "Help Center",
                                           "My Reported Issue", "About Us",       "Contact Us",  "Pasa Fair Play",
                                           "Join Out Telegrame Channel"};
  // Turned away before the name table is indexed.
  if (n < 1 || n > 10) return;
  ButtonClick();
  // The table has nine names for ten entries, so entry 10 opens without a log line.
  if (n <= 9) engine::Log().Line(kNames[n - 1]);
  // May be null: the two text pages then open with an empty text, and the other entries do not use
  // it here.
  auto* dm = Data();
  switch (n) {
    case 1: OpenAddCashOverlay(); break;
    case 2: OpenTransactionsPanel(); break;
    case 3: SettingWithdrawals(); break;
    case 4: OpenHelpCenter(); break;
    case 5: OpenTicketList(); break;
    case 6: GeneratePage("About Us", dm ? dm->aboutUsValue2 : std::string()); break;
    case 7: GenerateContact(); break;
    case 8: GeneratePage("Fair Play", dm ? dm->pasaFairValue1 : std::string()); break;
    case 9: OpenSocialPanel(); break;
    case 10: OpenKYCPanel(); break;
  }
}

void MainMenuManager::UpdateUI() {
  auto* dm = Data();
  if (dm == nullptr) return;
  auto* root = gameObject();
  // The stored values run against intuition: 0 means on and shows the onSprite.
  ShowSwitch(root, "settingSoundOnOff", dm->GetSound() == 0);
  ShowSwitch(root, "settingVibrationOnOff", dm->GetVibration() == 0);
  ShowSwitch(root, "settingTouchOnOff", dm->GetTouchEffect() == 0);
}

void MainMenuManager::ToggleSound() {
  ButtonClick();
  auto* dm = Data();
  if (dm == nullptr) return;
  // Flips between 0 and 1: 1 - 0 gives 1, which is off, and 1 - 1 gives 0, which is on. This
  // relies on the stored value being one of the two.
  dm->SetSound(1 - dm->GetSound());
  UpdateUI();
  // Has to follow SetSound, so that the sound manager and the account page's button both react to
  // the new value.
  if (core::SoundManager::Instance) core::SoundManager::Instance->CheckSound();
  if (auto* b = Part<AccountSoundButton>(gameObject(), "accountPanel/AccountSoundButton")) b->Refresh();
}

void MainMenuManager::ToggleVibration() {
  ButtonClick();
  auto* dm = Data();
  if (dm == nullptr) return;
  dm->SetVibration(1 - dm->GetVibration());
  // Called after the value is stored, since the picture is taken from DataManager and not from the
  // click.
  UpdateUI();
  // The confirming buzz belongs to phones; a desktop has nothing to shake.
}

void MainMenuManager::ToggleTouchEffect() {
  ButtonClick();
  auto* dm = Data();
  if (dm == nullptr) return;
  dm->SetTouchEffect(1 - dm->GetTouchEffect());
  UpdateUI();
}

void MainMenuManager::Setting_Update_ButtonClick() {
  ButtonClick();
  auto* dm = Data();
  // Both the link's holder and the system access are needed; without either the click does nothing
  // more.
  if (dm == nullptr || def_.os == nullptr) return;
  // Before the version list has answered there is no store page to open.
  if (dm->appLink.empty()) {
    engine::Log().Line("No store link yet");
    return;
  }
  // Opens the same appLink that the referral text shares.
  def_.os->OpenAddress(dm->appLink);
}

void MainMenuManager::Account_Help_ButtonClick() {
  ButtonClick();
  GenerateContact();
}

void MainMenuManager::RankButtonClick() {
  ButtonClick();
  OpenNamed("RankList", "Rank");
}

void MainMenuManager::LanguageSelection() {
  ButtonClick();
  if (def_.layouts == nullptr || parentObj == nullptr) return;
  // The panel joins screenObj itself when it starts; the chosen language's button is gold.
  if (auto* panel = def_.layouts->Instantiate("panels/LanguagePanel", parentObj))
    panel->AddComponent<LanguageSelectionPanel>(
        LanguageSelectionDef{def_.layouts->Picture("panels/button_gold"), def_.layouts->Picture("panels/button_outline")});
}

void MainMenuManager::SelectLanguage(const std::string& language) {
  // The choice is passed on to the localization manager; without one, the call has no effect.
  if (auto* l = core::LocalizationManager::Instance) l->SetLanguage(language);
}

void MainMenuManager::Open_Setting_Setting_ButtonClick() {
  ButtonClick();
  // The back button only hides the dialog: show that one again rather than pile up hidden copies.
  if (auto* dialog = SettingDialogManage::Instance; dialog && !dialog->destroyed()) {
    // The dialog has to be made visible again first; ShowSettings then puts it back on its
    // settings view.
    dialog->gameObject()->SetActive(true);
    dialog->ShowSettings();
    return;
  }
  // Reached on the first opening, or when the earlier dialog has been destroyed.
  if (def_.layouts == nullptr || parentObj == nullptr) return;
  if (auto* panel = def_.layouts->Instantiate("panels/SettingDialog", parentObj))
    panel->AddComponent<SettingDialogManage>(
        SettingDialogDef{def_.layouts->Picture("icons/switch_on"), def_.layouts->Picture("icons/switch_off")});
}

void MainMenuManager::Account_Edit_ButtonClick() {
  ButtonClick();
  OpenNamed("Profile", "Profile");
}

void MainMenuManager::Account_PlayToUse_ButtonClick() {
  ButtonClick();
  engine::Log().Line("Play to Use");
}

// Shows the given object for 2.5 seconds. BindSettingControls looks it up at each click, so a
// missing bonusInfo arrives here as null and is ignored.
void MainMenuManager::Account_Bottom_Button(engine::GameObject* shown) {
  if (shown == nullptr) return;
  shown->SetActive(true);
  // A second tap within the 2.5 s starts the time again. The object is part of the lobby's
  // own screen, which outlives this delayed call.
  Invoke("AccountBottomHide", 2.5, [shown] { shown->SetActive(false); });
}

// The header carries both ring pictures, and the one that applies is copied into the visible ring,
// in the same way as ShowSwitch does for the switches.
void MainMenuManager::ProfileRing(bool premium) {
  auto* root = gameObject();
  auto* ring = Part<engine::ui::Image>(root, "header/profileRing");
  auto* from = Part<engine::ui::Image>(root, premium ? "header/ringPremium" : "header/ringOrdinary");
  if (ring && from) ring->sprite = from->sprite;
}

void MainMenuManager::GeneratePage(const std::string& title, const std::string& text) {
  // The text is set on the new component straight away, so the title and body are handed over in
  // this one call.
  if (auto* panel = OpenPanel("panels/PagePanel")) panel->AddComponent<PagePanel>()->SetText(title, text);
}

void MainMenuManager::Update() {
  // The home view fits the screen without a scroll bar, so Space has nothing to move here.
  const auto& keys = app().input();
  // KeyPressed is asked on every update; the answers go to the log and change nothing in the
  // lobby.
  if (keys.KeyPressed('a')) LogAnswerOf("/api/v1/players/online");
  if (keys.KeyPressed('s')) LogAnswerOf("/api/v1/players/winnerfeed");
}

void MainMenuManager::LogAnswerOf(const std::string& path) {
  auto* dm = Data();
  if (dm == nullptr || !dm->hasBackend()) return;
  // The path is copied into the handler because the answer comes after this call has returned and
  // its argument may be gone.
  dm->backend().Send(core::BackendRequest::Get(path), lifetime(), [path](const core::BackendAnswer& a) {
    if (a.transportError) engine::Log().Line(path, ": ", a.errorText);
    else engine::Log().Line(path, ": ", a.body);
  });
}

}  // namespace lobby
