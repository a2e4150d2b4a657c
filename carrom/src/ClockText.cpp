// The match clock's text.
#include "carrom/ClockText.h"

#include <cmath>

namespace carrom {
namespace {

std::string TwoDigits(long long v) {
  std::string s = std::to_string(v);
  if (s.size() == 1) s.insert(s.begin(), '0');
  return s;
}

}  // namespace

std::string ClockText(float seconds) {
  const double s = seconds;
  const long long minutes = static_cast<long long>(std::floor(s / 60.0));
  // nearbyint rounds halves to even under the default rounding mode.
  const long long rest = static_cast<long long>(std::nearbyint(std::fmod(s, 60.0)));
  return TwoDigits(minutes) + ":" + TwoDigits(rest);
}

}  // namespace carrom
