// The match clock's text.
#include "carrom/ClockText.h"

#include "core/ClockText.h"

namespace carrom {

std::string ClockText(float seconds) {
  const core::ClockParts c = core::SplitClock(seconds);
  return core::TwoDigits(c.minutes) + ":" + core::TwoDigits(c.seconds);
}

}  // namespace carrom
