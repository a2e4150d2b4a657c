// The lobby's daily-reward tab and spin-wheel screen, and what they are built with.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/LocalClock.h"
#include "engine/ui/PrizeWheel.h"
#include "lobby/LobbyPanels.h"

namespace rewards {

struct RewardsDef {
  core::LocalClock clock;               // local date and time of day; empty: the device's
  std::optional<std::uint32_t> seed;    // the wheel's draws; empty: the device's randomness
  double spinSeconds = 4.5;             // game time of one spin
};

// No side effects. The wheel's segments in index order: label, amount and chance; the reward
// of each index is RewardOf's.
const std::vector<engine::ui::WheelSegment>& WheelSegments();

// The opener "DailyReward" (the Rewards tab); the long-lived countdown, the tab view and the
// spin-wheel screen join the lobby as it wakes.
lobby::LobbyPanels RewardPanels(RewardsDef def);

}  // namespace rewards
