// The aim of a computer-driven side: which piece, which pocket, where on the base line and how hard.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "carrom/CarromLayout.h"

namespace autoplay {

using carrom::Vec2;

struct AimPiece {
  Vec2 position;
  carrom::Color color = carrom::Color::BLACK;
};

// The board as the shooter sees it: its own base line at the bottom.
struct AimBoard {
  std::vector<AimPiece> pieces;
  carrom::Color own = carrom::Color::WHITE;
  bool mustCover = false;  // the red is ours and waits for its cover
};

struct ShotPlan {
  float sliderX = 0.0f;  // striker place on the base line
  Vec2 velocity;         // what the release gives the striker
  int target = -1;       // index into AimBoard::pieces; -1 for a plain hit into the pack
  int pocket = -1;       // index into the layout's pockets
  float cut = 0.0f;      // cosine between the striker's run and the piece's run
};

// The colours this shot may pocket without a foul.
std::vector<carrom::Color> TargetColors(const AimBoard& board);

// The best clear shot: a target piece with free lines from the striker to its contact point and
// from the piece to a pocket, the striker placed clear of every piece, the speed just enough to
// carry the piece in (so the striker does not follow it). Without one, a firm hit at the nearest
// target. `random` breaks near-ties so seeds differ.
ShotPlan PlanShot(const AimBoard& board, const carrom::CarromLayout& layout, std::mt19937_64& random);

}  // namespace autoplay
