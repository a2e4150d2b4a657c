// The daily countdown.
//
// Resuming on the next calendar day: the countdown loses exactly the wall-clock time that
// passed, the rest of the saved day (24 h minus the saved time of day) plus today's time so
// far, as the same-day rule does within one day. A countdown never resumes above 24 hours
// (a clock put back) nor below zero.
#include "rewards/DailyReward.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/ClockText.h"
#include "core/DataManager.h"
#include "core/PrefKeys.h"
#include "engine/log/DebugLog.h"
#include "engine/runtime/App.h"

namespace rewards {

namespace {
// Runs the wait between two spins as a number of seconds that Update lowers each frame and that
// survives pauses and restarts as text in the preference store. StartSteps, run at start and on
// resume, either opens the claim at once when the stored value is 1 or lets TimeStartHandle work
// out what is left from the saved texts. Update then counts down until the text reads zero, stores
// the 1 and opens the claim. ClaimButton begins the next round. Claim changes go through
// SetClaimInteractable, and the preference store must exist for the countdown to move.
constexpr std::string_view kValue = core::prefkey::kDailyRewardValue;
constexpr std::string_view kSystemTime = core::prefkey::kSystemTimeStore;
constexpr std::string_view kGameTime = core::prefkey::kGameTimeStore;
constexpr std::string_view kLastDate = core::prefkey::kLastTimeDate;

engine::PreferenceStore* Prefs() {
  return core::DataManager::Instance ? &core::DataManager::Instance->prefs() : nullptr;
}
int SecondsOfDay(const std::tm& t) { return t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec; }
}  // namespace

std::string DailyReward::CountdownText(float seconds) {
  // SplitClock's minutes are used as a running total, so hours are split off here: 3661 seconds
  // give 61 minutes and 1 second, hence "01:01:01".
  const core::ClockParts c = core::SplitClock(seconds);
  return core::TwoDigits(c.minutes / 60) + ":" + core::TwoDigits(c.minutes % 60) + ":" + core::TwoDigits(c.seconds);
}

int DailyReward::TimeTextSeconds(const std::string& text) {
  int h = 0, m = 0, s = 0;
  char tail = 0;
  // The extra %c catches trailing text: "01:02:03" fills three fields and gives 3723, while
  // "01:02:03x" fills four and gives 0.
  if (std::sscanf(text.c_str(), "%d:%d:%d%c", &h, &m, &s, &tail) != 3) return 0;
  return h * novalue[0] + m * novalue[1] + s * novalue[2];
}

void DailyReward::Awake() {
  if (Instance == nullptr) Instance = this;
}

void DailyReward::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void DailyReward::SetClaimButton(engine::ui::Button* button) {
  claimButton_ = button;
  // This object outlives the lobby, so it keeps the button's lifetime token beside the raw pointer
  // and can tell later whether the button still exists.
  claimAlive_ = button && button->gameObject() ? button->gameObject()->lifetime().Token() : std::weak_ptr<bool>();
  SetClaimInteractable(claimAllowed_);
}

void DailyReward::SetClaimInteractable(bool on) {
  // Recorded before the button is touched, so the state holds while no lobby is up and
  // SetClaimButton can pass it to the next button.
  claimAllowed_ = on;
  if (auto alive = claimAlive_.lock(); alive && *alive && claimButton_) claimButton_->interactable = on;
}

void DailyReward::Start() { StartSteps(); }

void DailyReward::StartSteps() {
  auto* prefs = Prefs();
  if (prefs == nullptr) return;
  const int value = prefs->GetInt(kValue, 0);
  engine::Log().Line("Daily Reward Value : ", value);
  if (value == 1) {
    timeShow = "00:00:00";
    SetClaimInteractable(true);
    return;
  }
  SetClaimInteractable(false);
  TimeStartHandle();
}

void DailyReward::TimeStartHandle() {
  auto* prefs = Prefs();
  if (prefs == nullptr) return;
  const std::string saved = prefs->GetString(kSystemTime), game = prefs->GetString(kGameTime);
  engine::Log().Line("Get game Time : ", game);
  // With no saved countdown secondsCount keeps its value. On a first run that is 0, so the next
  // Update opens the claim at once.
  if (game.empty()) return;
  const int s = TimeTextSeconds(saved), g = TimeTextSeconds(game);
  const std::tm now = core::LocalNow(clock_);
  const int n = SecondsOfDay(now);
  const long days = core::DaysBetween(prefs->GetString(kLastDate), core::DateText(now));
  // The sign is dropped, and kNoDate counts as two days apart, which ends the wait.
  const long d = days == core::kNoDate ? 2 : std::labs(days);
  // Two calendar days apart means more than 24 hours went by, longer than any countdown can last,
  // so the times of day no longer matter.
  if (d >= 2) {
    totalDayDiff = static_cast<int>(d);
    prefs->SetInt(kValue, 1);
    timeShow = "00:00:00";
    SetClaimInteractable(true);
    return;
  }
  // Saved at 23:00:00 (82800) and resumed the next day at 01:00:00 (3600), this gives 3600 + 3600
  // = 7200 seconds to take off.
  const int elapsed = d == 0 ? n - s : (static_cast<int>(kDaySeconds) - s) + n;
  secondsCount = std::clamp(static_cast<float>(g - elapsed), 0.0f, kDaySeconds);
}

void DailyReward::Update() {
  auto* prefs = Prefs();
  if (prefs == nullptr || prefs->GetInt(kValue, 0) == 1) return;
  SystemTime = core::TimeOfDayText(core::LocalNow(clock_));
  if (secondsCount > 0) secondsCount = std::max(0.0f, secondsCount - static_cast<float>(time().deltaTime));
  const std::string text = CountdownText(secondsCount);
  // The text is tested, not the number, so the claim opens in the same frame in which the display
  // reaches zero.
  if (text == "00:00:00") {
    engine::Log().Line("Time Over");
    timeShow = "00:00:00";
    SetClaimInteractable(true);
    prefs->SetInt(kValue, 1);
    flag = 1;
  } else if (flag != 1) {
    // GameTime follows the shown text, and Save stores it as the time left.
    timeShow = GameTime = text;
  }
}

void DailyReward::Save() {
  auto* prefs = Prefs();
  if (prefs == nullptr) return;
  const std::tm now = core::LocalNow(clock_);
  prefs->SetString(kSystemTime, SystemTime.empty() ? core::TimeOfDayText(now) : SystemTime);
  prefs->SetString(kGameTime, GameTime);
  prefs->SetString(kLastDate, core::DateText(now));
  prefs->Save();
}

void DailyReward::OnApplicationPause(bool paused) {
  if (paused) {
    Save();
    isPause = true;
    return;
  }
  // A resume without an earlier pause is ignored, since recalculating from old saved texts would
  // overwrite the running countdown.
  if (!isPause) return;
  isPause = false;
  StartSteps();
}

void DailyReward::OnApplicationQuit() { Save(); }

void DailyReward::ClaimButton() {
  SetClaimInteractable(false);
  secondsCount = kDaySeconds;
  flag = 0;
  // Deleting the keys also puts the stored value back to its default 0, without which Update would
  // return early and never count.
  DeleteKey();
  engine::Log().Line("Successfully Claim Success");
}

void DailyReward::DeleteKey() {
  auto* prefs = Prefs();
  if (prefs == nullptr) return;
  for (std::string_view key : {kValue, kSystemTime, kGameTime, kLastDate}) prefs->DeleteKey(key);
  prefs->Save();
}

void DailyReward::RestartTimer() { DeleteKey(); }

void DailyReward::Shorten(float by) {
  // A cut that would reach zero or below is not made: with 3600 seconds left addOneHours changes
  // nothing, with 3601 it leaves 1.
  if (secondsCount - by > 0) secondsCount -= by;
}
void DailyReward::addOneHours() { Shorten(3600); }
void DailyReward::add10Minute() { Shorten(600); }
void DailyReward::add1Minute() { Shorten(60); }

}  // namespace rewards
