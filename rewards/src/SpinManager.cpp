// The spin button, the recording of a stopped spin, the music hand-over and the reward dialog.
#include "rewards/SpinManager.h"

#include "contract/NumberText.h"
#include "core/DataManager.h"
#include "core/SoundManager.h"
#include "engine/log/DebugLog.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "lobby/MainMenuManager.h"
#include "lobby/UiBinding.h"
#include "rewards/DailyReward.h"
#include "rewards/RewardCalendar.h"
#include "rewards/RewardPanelsInternal.h"

namespace rewards {

namespace {
// Takes one spin of the prize wheel from the button press to the booked reward. A press locks the
// button and starts the wheel; when it stops, its callback turns the segment index into a reward
// and asks the service to credit it. The claim record, the daily reward update and the dialog all
// hang on that answer. Closing the dialog refreshes the menu and leads back to the daily reward.
void Caption(engine::GameObject* text, const char* caption) {
  if (auto* t = text ? text->GetComponent<engine::ui::Text>() : nullptr) t->text = caption;
}
void Interactable(engine::GameObject* button, bool on) {
  if (auto* b = button ? button->GetComponent<engine::ui::Button>() : nullptr) b->interactable = on;
}
}  // namespace

void SpinManager::Awake() {
  // The first instance keeps the slot; a later one still wires its own button.
  if (Instance == nullptr) Instance = this;
  uiSpinButton = gameObject()->Find("uiSpinButton");
  uiSpinButtonText = gameObject()->Find("uiSpinButton/uiSpinButtonText");
  if (auto* node = gameObject()->Find("wheel")) wheel = node->GetComponent<engine::ui::PrizeWheel>();
  lobby::OnClick(gameObject(), "uiSpinButton", [this] { Spin(); });
}

void SpinManager::OnDestroy() {
  // An instance that never held the slot must not clear it for the one that does.
  if (Instance == this) Instance = nullptr;
}

void SpinManager::Spin() {
  lobby::ButtonClick();
  // Checked before the button is locked: with no wheel, no SpinEnd would come to unlock it.
  if (wheel == nullptr || wheel->spinning()) return;
  Interactable(uiSpinButton, false);
  Caption(uiSpinButtonText, "Please Wait");
  (void)wheel->Spin([this](int index, const engine::ui::WheelSegment& s) { SpinEnd(index, s); });
}

void SpinManager::SpinEnd(int index, const engine::ui::WheelSegment& s) {
  engine::Log().Line(" <b>Index:</b> ", index, "           <b>Label:</b> ", s.label, "\n <b>Amount:</b> ", s.amount,
                     "      <b>Chance:</b> ", contract::FloatText(s.chance), "%");
  UserEarnManage(index);
  Interactable(uiSpinButton, true);
  Caption(uiSpinButtonText, "Spin");
}

// An index without a reward, or a missing DataManager, ends here with nothing booked and no
// message.
void SpinManager::UserEarnManage(int index) {
  const std::optional<int> reward = RewardOf(index);
  auto* dm = core::DataManager::Instance;
  if (!reward || dm == nullptr) return;
  // The device may think a spin is due when the service knows better (the countdown starts
  // afresh after a sign-out): only what the service books is written down.
  dm->BonusDebitAmount_Credit(std::to_string(*reward), "Spin Reward", "bonus",
                              [r = *reward](const core::BackendAnswer& a) {
                                // An answer that arrives but does not report success counts as a
                                // failure too.
                                if (a.transportError || !a.SuccessIsTrue()) {
                                  const std::string why = a.error();
                                  // The service's own error text comes first, then the
                                  // transport's, then the fixed wording.
                                  SpinMessage(!why.empty() ? why : a.transportError ? a.errorText : "Spin not credited");
                                  return;
                                }
                                RecordClaim(r);
                                if (DailyReward::Instance) DailyReward::Instance->ClaimButton();
                                OpenRewardDialog(r);
                              });
}

void SpinScreenOff::Hidden() {
  if (core::SoundManager::Instance) core::SoundManager::Instance->StartBackgroundMusic();
}

void SpinDialogPanel::Awake() { middleTxt = gameObject()->Find("middleTxt"); }

// The text is built here from earnAmount, so the amount must be set before this call.
void SpinDialogPanel::Show() {
  lobby::SetText(middleTxt, "", "You are Lucky you won {0} Coin add your bonus.", {std::to_string(earnAmount)});
  lobby::OnClick(gameObject(), "BackButtonClick", [this] { BackButtonClick(); });
}

void SpinDialogPanel::BackButtonClick() {
  lobby::ButtonClick();
  if (auto* menu = lobby::MainMenuManager::Instance) {
    // Taken off the menu's list before the object is destroyed, or the list would keep a dangling
    // pointer.
    std::erase(menu->screenObj, gameObject());
    menu->TopBarDataSet();
    menu->UpdateUICallAPI();
  }
  OpenDailyReward();
  // Last, because this panel belongs to the object being destroyed.
  engine::Destroy(gameObject());
}

}  // namespace rewards
