// The minutes and seconds every clock the player reads is made of.
#pragma once

#include <string>

namespace core {

// No side effects. The whole number nearest to x, halves to the even neighbour, whatever the
// floating-point rounding mode.
double RoundHalfEven(double x);

struct ClockParts {
  long long minutes = 0;
  int seconds = 0;  // 0 .. 59
};

// No side effects. Minutes = floor(s / 60), seconds = the remainder to the nearest whole number
// (halves to even). A remainder that rounds up to 60 carries into the minute, so 119.6 s is
// 2 minutes 0 seconds and never "01:60". A time below zero reads as zero.
ClockParts SplitClock(double seconds);

// No side effects. The number with a leading "0" when it has one character.
std::string TwoDigits(long long value);

// No side effects. The "mm:ss" text of a match clock with that many seconds left (SplitClock).
std::string ClockText(double seconds);

}  // namespace core
