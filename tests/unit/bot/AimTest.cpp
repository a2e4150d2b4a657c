// The bot's aim on the real board: the planned shot, played in the physics world, pockets the piece
// it chose, leaves the striker and the other colour on the board, and covers the red when it must.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "Aim.h"
#include "carrom/CarromBoard.h"

namespace {

using bot::AimBoard;
using bot::AimPiece;
using bot::PlanShot;
using carrom::BodyId;
using carrom::Color;
using carrom::Vec2;

carrom::CarromLayout EmptyBoard() {
  carrom::CarromLayout l;
  EXPECT_TRUE(carrom::LoadCarromLayout(carrom::DefaultCarromLayoutPath(), l));
  l.puckPositions.clear();
  return l;
}

struct Outcome {
  std::vector<int> caught;  // indexes into the board's pieces
  bool strikerCaught = false;
};

// Plays the plan as the screen would: striker on the base line, released with the plan's velocity.
Outcome Play(const AimBoard& board, const bot::ShotPlan& plan, const carrom::CarromLayout& layout) {
  engine::physics::PhysicsWorld world{engine::physics::WorldDef{}};
  carrom::CarromBoard table(world, layout);
  std::vector<BodyId> bodies;
  for (const AimPiece& p : board.pieces) bodies.push_back(table.AddPiece(p.color, p.position).body);
  Outcome out;
  const auto& striker = table.BottomStriker();
  table.SetPocketHandler([&](const carrom::BoardPocket& pocket, BodyId body) {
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
    for (BodyId b : bodies) moving = moving || world.Speed(b) > 0.0f;
    if (!moving) break;
  }
  return out;
}

TEST(BotAim, ThePlannedShotPocketsTheChosenPieceOnTheRealBoard) {
  const carrom::CarromLayout layout = EmptyBoard();
  struct Case {
    std::string name;
    AimBoard board;
    Color expected;  // colour of the piece that must go in
  } cases[] = {
      {"lone white in the upper half", {{{{0.5f, 0.5f}, Color::WHITE}}, Color::WHITE, false}, Color::WHITE},
      {"white near the top left pocket", {{{{-1.2f, 1.3f}, Color::WHITE}}, Color::WHITE, false}, Color::WHITE},
      {"white just above the base line",
       {{{{0.2f, -0.9f}, Color::WHITE}, {{-0.6f, 0.4f}, Color::BLACK}}, Color::WHITE, false},
       Color::WHITE},
      {"a black in the way to the nearest pocket",
       {{{{0.3f, 0.9f}, Color::WHITE}, {{0.98f, 1.32f}, Color::BLACK}, {{0.0f, 0.0f}, Color::BLACK}},
        Color::WHITE,
        false},
       Color::WHITE},
      {"blacks crowd the middle",
       {{{{0.0f, 0.6f}, Color::WHITE},
         {{0.5f, 0.3f}, Color::BLACK},
         {{-0.5f, 0.3f}, Color::BLACK},
         {{0.0f, 1.1f}, Color::BLACK},
         {{0.7f, 0.9f}, Color::BLACK},
         {{0.1f, -0.3f}, Color::BLACK}},
        Color::WHITE,
        false},
       Color::WHITE},
      {"black seat plays black",
       {{{{-0.4f, 0.7f}, Color::BLACK}, {{0.4f, 0.7f}, Color::WHITE}}, Color::BLACK, false},
       Color::BLACK},
      {"the red waits for its cover: own piece, not another red",
       {{{{0.5f, 0.9f}, Color::WHITE}, {{-0.5f, 0.9f}, Color::WHITE}, {{0.0f, 0.3f}, Color::RED}}, Color::WHITE, true},
       Color::WHITE},
      {"last own piece with the red still on: the red first",
       {{{{0.6f, 0.8f}, Color::WHITE}, {{-0.6f, 0.8f}, Color::RED}, {{0.0f, 1.2f}, Color::BLACK}}, Color::WHITE, false},
       Color::RED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937_64 random(7);
    const bot::ShotPlan plan = PlanShot(c.board, layout, random);
    EXPECT_GE(plan.target, 0) << "a clear line was there";
    if (plan.target < 0) continue;
    EXPECT_EQ(c.board.pieces[plan.target].color, c.expected);
    EXPECT_GE(plan.sliderX, layout.sliderBottom.leftEnd.x);
    EXPECT_LE(plan.sliderX, layout.sliderBottom.rightEnd.x);
    const float pull = plan.velocity.Length() / layout.shootingPowerX;
    EXPECT_GT(pull, 0.4f) << "shorter pulls do not shoot";
    EXPECT_LE(pull, 1.5f);
    const Outcome out = Play(c.board, plan, layout);
    EXPECT_NE(std::find(out.caught.begin(), out.caught.end(), plan.target), out.caught.end())
        << "the chosen piece went in (slider " << plan.sliderX << ", velocity " << plan.velocity.x << ","
        << plan.velocity.y << ")";
    EXPECT_FALSE(out.strikerCaught) << "the striker followed it in";
    for (int i : out.caught)
      EXPECT_NE(c.board.pieces[i].color, c.board.own == Color::WHITE ? Color::BLACK : Color::WHITE)
          << "an opponent's piece went in";
  }
}

TEST(BotAim, SameSeedSamePlanAndABlockedBoardStillGetsAHit) {
  const carrom::CarromLayout layout = EmptyBoard();
  // The start pack: no clear line to any pocket, so a firm hit into it from a free place.
  carrom::CarromLayout shipped;
  ASSERT_TRUE(carrom::LoadCarromLayout(carrom::DefaultCarromLayoutPath(), shipped));
  AimBoard pack;
  for (const auto& coin : shipped.puckPositions) pack.pieces.push_back({coin.position, coin.color});
  std::mt19937_64 r1(42), r2(42);
  const bot::ShotPlan a = PlanShot(pack, layout, r1), b = PlanShot(pack, layout, r2);
  EXPECT_EQ(a.sliderX, b.sliderX);
  EXPECT_EQ(a.velocity.x, b.velocity.x);
  EXPECT_EQ(a.velocity.y, b.velocity.y);
  EXPECT_GT(a.velocity.y, 0.0f) << "towards the pack";
  EXPECT_GT(a.velocity.Length() / layout.shootingPowerX, 0.4f);
  for (const AimPiece& p : pack.pieces)
    EXPECT_GT((p.position - Vec2{a.sliderX, layout.sliderBottom.strikerY}).Length(),
              layout.piece.radius + layout.striker.radius);
}

}  // namespace
