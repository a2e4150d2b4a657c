// The match clock's text.
#include "carrom/ClockText.h"

#include "core/ClockText.h"

namespace carrom {

std::string ClockText(float seconds) { return core::ClockText(seconds); }

}  // namespace carrom
