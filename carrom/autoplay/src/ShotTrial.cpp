// Shots on the bare board: the physics world and the board's bodies, nothing of the match.
#include "autoplay/ShotTrial.h"

#include <algorithm>
#include <cmath>

#include "carrom/CarromBoard.h"

namespace autoplay {

// Tries shots on a physics world built afresh for each one, so trials share nothing except the
// random generator passed in. PocketsOwnPiece runs the whole path: PlanShot aims, Stray adds the
// error, PlayOut simulates, and the caught pieces are checked against TargetColors. ScatteredBoard
// makes boards to feed into it. Outcome indexes point into the board's pieces, so that vector must
// keep its order between the two.
ShotOutcome PlayOut(const AimBoard& board, const ShotPlan& plan, const carrom::CarromLayout& layout) {
  engine::physics::PhysicsWorld world{engine::physics::WorldDef{}};
  carrom::CarromLayout bare = layout;
  bare.puckPositions.clear();
  carrom::CarromBoard table(world, bare);
  std::vector<carrom::BodyId> bodies;
  // Added in board order, so bodies[i] is the body of pieces[i]; the pocket handler relies on this
  // to turn a body back into an index.
  for (const AimPiece& p : board.pieces) bodies.push_back(table.AddPiece(p.color, p.position).body);
  ShotOutcome out;
  const auto& striker = table.BottomStriker();
  table.SetPocketHandler([&](const carrom::BoardPocket& pocket, carrom::BodyId body) {
    if (body == striker.body) out.strikerCaught = true;
    for (std::size_t i = 0; i < bodies.size(); ++i)
      if (bodies[i] == body) out.caught.push_back(static_cast<int>(i));
    table.Catch(pocket, body);
  });
  world.SetPosition(striker.body, {plan.sliderX, layout.sliderBottom.strikerY});
  world.SetSensor(striker.collider, false);
  world.SetVelocity(striker.body, plan.velocity);
  for (float t = 0; t < 20.0f; t += 0.02f) {
    world.Step(0.02f);
    bool moving = world.Speed(striker.body) > 0.0f;
    for (carrom::BodyId b : bodies) moving = moving || world.Speed(b) > 0.0f;
    if (!moving) break;
  }
  return out;
}

AimBoard ScatteredBoard(int pieces, carrom::Color own, const carrom::CarromLayout& layout, std::mt19937_64& random) {
  AimBoard board;
  board.own = own;
  const float r = layout.piece.radius;
  const float edge = 1.55f;  // inside the cushions, with room around each piece
  std::uniform_real_distribution<float> at(-edge, edge);
  // Only a placed piece advances i. A crowded request can use up its 5000 tries, and the board
  // then holds fewer pieces than asked for.
  for (int i = 0, tries = 0; i < pieces && tries < 5000; ++tries) {
    const Vec2 p{at(random), at(random)};
    bool clear = true;
    for (const AimPiece& q : board.pieces) clear = clear && (q.position - p).Length() > 2.6f * r;
    for (const auto& pocket : layout.pockets) clear = clear && (pocket.position - p).Length() > 4.0f * r;
    // Off the base lines, where a striker must stand.
    clear = clear && std::abs(std::abs(p.y) - std::abs(layout.sliderBottom.strikerY)) > 3.0f * r;
    if (!clear) continue;
    // Six pieces give one red, three white and two black.
    const carrom::Color color = i == 0 ? carrom::Color::RED : i % 2 ? carrom::Color::WHITE : carrom::Color::BLACK;
    board.pieces.push_back({p, color});
    ++i;
  }
  return board;
}

bool PocketsOwnPiece(const AimBoard& board, const carrom::CarromLayout& layout, const Strength& strength,
                     std::mt19937_64& random) {
  ShotPlan plan = PlanShot(board, layout, random);
  plan.velocity = Stray(plan.velocity, strength, random);
  const ShotOutcome out = PlayOut(board, plan, layout);
  // A pocketed striker fails the trial whatever else went in.
  if (out.strikerCaught) return false;
  const std::vector<carrom::Color> allowed = TargetColors(board);
  return std::any_of(out.caught.begin(), out.caught.end(), [&](int i) {
    return std::find(allowed.begin(), allowed.end(), board.pieces[static_cast<std::size_t>(i)].color) != allowed.end();
  });
}

}  // namespace autoplay
