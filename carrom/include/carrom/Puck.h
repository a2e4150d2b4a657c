// A piece on the board: the object the screen shows and its colour tag.
#pragma once

#include <cstdint>

#include "carrom/PuckColor.h"

namespace carrom {

// The screen object of a piece or striker (its body id on the board).
using GameObject = std::uint32_t;

struct Puck {
  GameObject gameObject = 0;
  Color puckcolor = Color::BLACK;
};

}  // namespace carrom
