// A tournament card.
#include "lobby/Tour_Data.h"

#include <ctime>
#include <random>

#include "contract/NumberText.h"
#include "engine/log/DebugLog.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/Image.h"
#include "lobby/TourSchedule.h"
#include "lobby/UiBinding.h"

namespace lobby {

namespace {
// Runs a tournament card: its countdown, its growing count of joined players and the look of its
// entry button. Timer lowers secondsCount by the fixed step; when the text reaches zero it sets
// flag, and the following call starts a new round through GetDiffMinute, which clears flag again.
// PlayerIncrease keeps itself going by scheduling its own next call. The button compares
// enteredId() with id to choose between JOINED and the price.
int LocalSecondsOfDay() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}
}  // namespace

void Tour_Data::SetText(const char* child, const std::string& text) { lobby::SetText(gameObject(), child, text); }

// Both bounds are inclusive. The random hook, when set, replaces the generator, which is shared by
// all cards.
int Tour_Data::Random(int lo, int hi) const {
  if (random) return random(lo, hi);
  static std::mt19937 gen{std::random_device{}()};
  return std::uniform_int_distribution<int>(lo, hi)(gen);
}

void Tour_Data::GetDiffMinute() {
  flag = 0;
  secondsCount = SecondsToNextStart(createDate, secondsOfDay ? secondsOfDay() : LocalSecondsOfDay(), interval);
}

void Tour_Data::Timer() {
  if (interval <= 0) return;  // no schedule: the card shows no countdown
  // Runs on the call after the countdown ended, so the zero text stays up for one step. The joined
  // count starts over with the round.
  if (flag != 0) {
    playerCnt = 0;
    GetDiffMinute();
    return;
  }
  secondsCount -= time().fixedDeltaTime;
  // An unreadable createDate leaves secondsCount at 0, so the next step makes it negative and no
  // countdown is written.
  if (secondsCount < 0) return;
  const std::string text = CountdownText(secondsCount);
  // The end is judged by the shown text, so this literal must change together with the format in
  // CountdownText.
  if (text == "00 min 00s") {
    engine::Log().Line("Time Over");
    // Opens the load screen just for the tournament the player entered, and the flag keeps later
    // rounds from opening it again.
    if (enteredId && enteredId() == id && !isTournamentLoadScreenOpened) {
      engine::Log().Line("Tournament Load is called");
      isTournamentLoadScreenOpened = true;
      if (openTournamentLoadScreen) openTournamentLoadScreen();
    }
    SetText("timeTxt", "00 min 00s");
    flag = 1;
    return;
  }
  SetText("timeTxt", text);
}

void Tour_Data::PlayerIncrease() {
  const JoinedStep step = JoinedStepFor(playerCnt);
  playerCnt += Random(step.addLo, step.addHi);
  // Only the text is adjusted; playerCnt keeps the real sum. A count of 20 shows as 15 to 19.
  SetText("joiningPlayers", std::to_string(JoinedShown(playerCnt, Random(1, 5))));
  // The delay is drawn in tenths of a second over its range.
  const double delay = Random(static_cast<int>(step.delayLo * 10), static_cast<int>(step.delayHi * 10)) / 10.0;
  Invoke("PlayerIncrease", delay, [this] { PlayerIncrease(); });
}

void Tour_Data::FreeButtonShow() {
  SetText("Tour_Second_PlayButtonClick/entryAmount", "FREE");
  lobby::SetText(gameObject(), "gameTime", "{0} Min Game", {contract::FloatText(gameTiming)});
}

void Tour_Data::SimpleButton() {
  SetText("Tour_Second_PlayButtonClick/entryAmount", RupeeText(betAmount));
  lobby::SetText(gameObject(), "gameTime", "{0} Min Game", {contract::FloatText(gameTiming)});
}

void Tour_Data::JoinButton() {
  if (auto* img = Part<engine::ui::Image>(gameObject(), "Tour_Second_PlayButtonClick")) img->tint = {0.2f, 0.7f, 0.3f, 1};
  SetText("Tour_Second_PlayButtonClick/entryAmount", "JOINED");
}

void Tour_Data::ResetJoinButton() {
  if (auto* img = Part<engine::ui::Image>(gameObject(), "Tour_Second_PlayButtonClick")) img->tint = engine::ui::kWhite;
  betAmount != 0 ? SimpleButton() : FreeButtonShow();
}

void Tour_Data::ButtonReperesent() {
  const std::string entered = enteredId ? enteredId() : std::string();
  engine::Log().Line(entered, ", ", id, " Joined button clicked");
  // Without the empty check, a player who entered nothing would match a card whose id is empty.
  if (!entered.empty() && entered == id)
    JoinButton();
  else
    betAmount != 0 ? SimpleButton() : FreeButtonShow();
}

}  // namespace lobby
