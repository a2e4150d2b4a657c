// The settled board as both phones must see it, and its digest: the desync detector's measure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "carrom/PuckColor.h"
#include "engine/physics/Vec2.h"

namespace carrom {

// Positions enter the digest rounded to this grid (world units, about 1.9 mm of a tournament
// board), half away from zero, in seat 1's frame; a piece still sliding back counts where it
// will rest.
inline constexpr float kDigestGrid = 0.01f;

struct BoardSnapshot {
  struct Piece {
    Color color = Color::BLACK;
    engine::physics::Vec2 position;  // seat 1's frame
  };
  std::vector<Piece> pieces;  // the pieces on the board, in the match's list order
  std::int32_t scores[2] = {0, 0};  // seat 1, seat 2
  bool redPending[2] = {false, false};  // that seat pocketed the red and has not covered it
  bool redCovered = false;
};

// 16 lower-case hex digits (FNV-1a, 64 bits) of the snapshot's canonical text: colours, grid
// positions, scores and the red's state.
std::string BoardDigest(const BoardSnapshot& board);
std::string BoardDigestText(const BoardSnapshot& board);

}  // namespace carrom
