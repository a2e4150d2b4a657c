// The contact sounds every screen on the carrom board plays the same way.
#include "carrom/StrikerHost.h"

#include <algorithm>

namespace carrom {

engine::physics::Subscription StrikerHost::ContactSound(BodyId body, std::string sound, const bool* enabled) {
  return World().OnContactBegin(body, [this, sound = std::move(sound), enabled](const engine::physics::Touch& t) {
    if (*enabled) PlayEffect(sound, std::min(t.relativeSpeed / 10.0f, 1.0f));
  });
}

}  // namespace carrom
