// One shot played out on the headless board alone (no screen, no rules): which pieces it pockets.
#pragma once

#include <random>
#include <vector>

#include "autoplay/Aim.h"
#include "autoplay/TurnPlayer.h"

namespace autoplay {

struct ShotOutcome {
  std::vector<int> caught;  // indexes into the board's pieces
  bool strikerCaught = false;
};

// The striker on the base line at the plan's place, released with the plan's velocity, until
// everything rests (at most 20 s of game time).
ShotOutcome PlayOut(const AimBoard& board, const ShotPlan& plan, const carrom::CarromLayout& layout);

// A board the way a match leaves it: `pieces` coins of both colours (and the red) scattered clear
// of each other and of the pockets, the shooter's colour `own`.
AimBoard ScatteredBoard(int pieces, carrom::Color own, const carrom::CarromLayout& layout, std::mt19937_64& random);

// One planned shot at the given strength: true when a piece the shot may pocket went in and the
// striker stayed out.
bool PocketsOwnPiece(const AimBoard& board, const carrom::CarromLayout& layout, const Strength& strength,
                     std::mt19937_64& random);

}  // namespace autoplay
