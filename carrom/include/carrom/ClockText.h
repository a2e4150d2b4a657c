// The "mm:ss" text of the match clock.
#pragma once

#include <string>

namespace carrom {

// Minutes = floor(seconds / 60); seconds = the remainder rounded to the nearest whole number,
// halves to the even neighbour; each part padded to two digits.
std::string ClockText(float seconds);

}  // namespace carrom
