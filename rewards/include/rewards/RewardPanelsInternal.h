// Steps the reward panels share: opening and hiding the wheel, the calendar, the dialog.
#pragma once

#include <string>

#include "engine/runtime/Behaviour.h"

namespace rewards {

// The daily-reward tab's countdown line, following the long-lived countdown.
class CountdownLine : public engine::Behaviour {
 public:
  void Update() override;
};

// Stops the lobby's music and shows the spin-wheel screen.
void OpenSpinWhellScreen();
// The Rewards tab again: every tab view off, the daily-reward panel on, its calendar rebuilt.
void OpenDailyReward();
// Hides the spin-wheel screen (its music hand-over runs when it was showing) and rebuilds the strip.
void GenerateDate();
// The reward dialog over the lobby for `reward`.
void OpenRewardDialog(int reward);
// A line on the spin-wheel screen, cleared a few seconds later.
void SpinMessage(const std::string& text);

}  // namespace rewards
