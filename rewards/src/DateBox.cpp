// One calendar day.
#include "rewards/DateBox.h"

#include "engine/log/DebugLog.h"
#include "engine/ui/Text.h"
#include "lobby/UiBinding.h"
#include "rewards/DailyReward.h"
#include "rewards/RewardPanelsInternal.h"

namespace rewards {

// Shows one calendar day and, while isTimerOn is set, follows the shared countdown. Awake binds
// the parts by name; Update then rewrites timeShow for the box and swaps the timer for the spin
// button once a claim is allowed. Clicking that button opens the wheel screen.
void DateBox::Awake() {
  auto* root = gameObject();
  dateTxt = root->Find("dateTxt");
  moneyTxt = root->Find("moneyTxt");
  collectObj = root->Find("collectObj");
  spinObj = root->Find("spinObj");
  timerObj = root->Find("timerObj");
  timerTxt = root->Find("timerObj/timerTxt");
  simpleTitleTxt = root->Find("simpleTitleTxt");
  lobby::OnClick(root, "spinObj", [this] { SpinButtonClick(); });
}

void DateBox::Update() {
  if (!isTimerOn || DailyReward::Instance == nullptr) return;
  const std::string& shown = DailyReward::Instance->timeShow;
  // A missing first colon makes second npos too, so one test covers both. "23:59:08" splits at 2
  // and 5 into "23h 59m 08s".
  const auto first = shown.find(':'), second = first == std::string::npos ? first : shown.find(':', first + 1);
  if (second == std::string::npos) {
    engine::Log().Line("Unexpected time format: ", shown);
  } else if (auto* t = timerTxt ? timerTxt->GetComponent<engine::ui::Text>() : nullptr) {
    // Built only when the text changes: a running countdown changes once a second.
    if (last_ != shown) {
      last_ = shown;
      t->text = shown.substr(0, first) + "h " + shown.substr(first + 1, second - first - 1) + "m " +
                shown.substr(second + 1) + "s";
    }
  }
  // Checked apart from the text, so an unreadable time cannot hold back the spin button.
  if (DailyReward::Instance->ClaimAllowed()) {
    if (timerObj) timerObj->SetActive(false);
    if (spinObj) spinObj->SetActive(true);
  }
}

void DateBox::SpinButtonClick() {
  lobby::ButtonClick();
  OpenSpinWhellScreen();
}

}  // namespace rewards
