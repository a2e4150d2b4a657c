// The "mm:ss" text of the match clock.
#pragma once

#include <string>

namespace carrom {

// Minutes = floor(seconds / 60); seconds = the remainder rounded to the nearest whole number,
// halves to the even neighbour, carried into the minute when it rounds up to 60; each part
// padded to two digits. A time below zero reads "00:00".
std::string ClockText(float seconds);

}  // namespace carrom
