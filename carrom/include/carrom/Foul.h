// The verdict of the foul check of a settled shot.
#pragma once

#include <cstdint>
#include <string>

namespace carrom {

struct Foul {
  std::int32_t playerCoinsCount = 0;
  std::int32_t opponentCoinsCount = 0;
  bool isFoul = false;
  std::string message;  // for the log only, never shown
};

}  // namespace carrom
