// One pocketing in the current shot.
#pragma once

#include "carrom/Puck.h"

namespace carrom {

struct GoaledPuck {
  Color color = Color::BLACK;  // STRIKER_COLOR for the striker
  GameObject gameObject = 0;
};

}  // namespace carrom
