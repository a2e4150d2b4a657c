// Clock arithmetic shared by the match clocks and the lobby's countdowns.
#include "core/ClockText.h"

#include <cmath>

namespace core {

// Splits seconds into minutes and rounded seconds and writes them as "MM:SS"; an exact half rounds
// to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
double RoundHalfEven(double x) {
  const double down = std::floor(x);
  const double part = x - down;
  if (part > 0.5) return down + 1;
  if (part < 0.5) return down;
  return std::fmod(down, 2.0) == 0 ? down : down + 1;
}

ClockParts SplitClock(double seconds) {
  // Written as a negation so that NaN is caught along with zero and negatives.
  if (!(seconds > 0)) return {};
  long long minutes = static_cast<long long>(std::floor(seconds / 60.0));
  int rest = static_cast<int>(RoundHalfEven(std::fmod(seconds, 60.0)));
  // Rounding can reach 60 and must carry: 119.7 splits into 1 and 59.7, which becomes 2 minutes 0
  // seconds.
  if (rest >= 60) {
    rest -= 60;
    ++minutes;
  }
  return {minutes, rest};
}

std::string TwoDigits(long long value) {
  std::string s = std::to_string(value);
  return s.size() == 1 ? "0" + s : s;
}

std::string ClockText(double seconds) {
  const ClockParts c = SplitClock(seconds);
  return TwoDigits(c.minutes) + ":" + TwoDigits(c.seconds);
}

}  // namespace core
