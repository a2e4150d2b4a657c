// The bot's aim on the real board: the planned shot, played in the physics world, pockets the piece
// it chose, leaves the striker and the other colour on the board, and covers the red when it must.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "autoplay/Aim.h"
#include "autoplay/ShotTrial.h"
#include "autoplay/TurnPlayer.h"
#include "carrom/CarromBoard.h"

namespace {

using autoplay::AimBoard;
using autoplay::AimPiece;
using autoplay::PlanShot;
using carrom::BodyId;
using carrom::Color;
using carrom::Vec2;

// Asks the bot's planner for shots on hand-made and scattered boards and judges what comes back.
// EmptyBoard supplies the real table without its coins, which go in through AimBoard instead.
// PlanShot answers with a piece index, a striker x and a velocity; PlayOut takes the same board
// and plan and reports the caught indices, so the order of the pieces ties the two together. Fixed
// seeds make a failure repeatable. The last test compares pocket counts per difficulty instead of
// single plans.
carrom::CarromLayout EmptyBoard() {
  carrom::CarromLayout l;
  EXPECT_TRUE(carrom::LoadCarromLayout(carrom::DefaultCarromLayoutPath(), l));
  l.puckPositions.clear();
  return l;
}

TEST(BotAim, ThePlannedShotPocketsTheChosenPieceOnTheRealBoard) {
  const carrom::CarromLayout layout = EmptyBoard();
  struct Case {
    std::string name;
    AimBoard board;
    // Differs from the seat's own colour only in the last row: one white is left while the red is
    // still on, so the white seat must go for the red.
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
    // Seeded afresh for each row, so a plan does not depend on how many numbers the earlier rows
    // drew.
    std::mt19937_64 random(7);
    const autoplay::ShotPlan plan = PlanShot(c.board, layout, random);
    EXPECT_GE(plan.target, 0) << "a clear line was there";
    // EXPECT_GE records the failure but does not stop, and a negative target must not index the
    // pieces below; the remaining rows still run.
    if (plan.target < 0) continue;
    EXPECT_EQ(c.board.pieces[plan.target].color, c.expected);
    EXPECT_GE(plan.sliderX, layout.sliderBottom.leftEnd.x);
    EXPECT_LE(plan.sliderX, layout.sliderBottom.rightEnd.x);
    // Turns the speed back into a pull length: a velocity of 1.5 times shootingPowerX gives 1.5,
    // the longest pull accepted here.
    const float pull = plan.velocity.Length() / layout.shootingPowerX;
    EXPECT_GT(pull, 0.4f) << "shorter pulls do not shoot";
    EXPECT_LE(pull, 1.5f);
    const autoplay::ShotOutcome out = autoplay::PlayOut(c.board, plan, layout);
    EXPECT_NE(std::find(out.caught.begin(), out.caught.end(), plan.target), out.caught.end())
        << "the chosen piece went in (slider " << plan.sliderX << ", velocity " << plan.velocity.x << ","
        << plan.velocity.y << ")";
    EXPECT_FALSE(out.strikerCaught) << "the striker followed it in";
    // Other own pieces and the red may drop along with the target; only the opposite colour fails
    // the row.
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
  const autoplay::ShotPlan a = PlanShot(pack, layout, r1), b = PlanShot(pack, layout, r2);
  EXPECT_EQ(a.sliderX, b.sliderX);
  EXPECT_EQ(a.velocity.x, b.velocity.x);
  EXPECT_EQ(a.velocity.y, b.velocity.y);
  EXPECT_GT(a.velocity.y, 0.0f) << "towards the pack";
  EXPECT_GT(a.velocity.Length() / layout.shootingPowerX, 0.4f);
  // Centre to centre, the striker must be further from each coin than both radii together, so even
  // touching one fails.
  for (const AimPiece& p : pack.pieces)
    EXPECT_GT((p.position - Vec2{a.sliderX, layout.sliderBottom.strikerY}).Length(),
              layout.piece.radius + layout.striker.radius);
}

// Over many scattered boards a harder computer pockets more: the spread of its release is what
// tells the difficulties apart (the rates themselves are measured in bench/).
TEST(ComputerStrength, HarderDifficultiesPocketMoreOfTheSameBoards) {
  carrom::CarromLayout layout;
  ASSERT_TRUE(carrom::LoadCarromLayout(carrom::DefaultCarromLayoutPath(), layout));
  constexpr int kShots = 80;
  int pocketed[3] = {0, 0, 0};
  for (int type = 0; type < 3; ++type) {
    // Both generators restart for each difficulty, and boards is kept apart from aims: however
    // many numbers a shot draws, the next board stays the same, so the counts differ by strength
    // alone.
    std::mt19937_64 boards(1234), aims(99);
    for (int k = 0; k < kShots; ++k) {
      const AimBoard board = autoplay::ScatteredBoard(9, k % 2 ? Color::BLACK : Color::WHITE, layout, boards);
      pocketed[type] += autoplay::PocketsOwnPiece(board, layout, autoplay::StrengthFor(type), aims);
    }
  }
  EXPECT_LT(pocketed[0], pocketed[1]) << "easy " << pocketed[0] << ", medium " << pocketed[1];
  EXPECT_LT(pocketed[1], pocketed[2]) << "medium " << pocketed[1] << ", hard " << pocketed[2];
  // With 80 shots the bound is 40: easy may pocket at most 39, and hard needs at least 41.
  EXPECT_LT(pocketed[0], kShots / 2) << "an easy computer misses most shots";
  EXPECT_GT(pocketed[2], kShots / 2) << "a hard one pockets most";
  // An unknown difficulty plays as the easy one; no spread plays the plan itself.
  EXPECT_EQ(autoplay::StrengthFor(7).angleSpread, autoplay::StrengthFor(0).angleSpread);
  std::mt19937_64 r(5);
  const Vec2 v{3.0f, 20.0f};
  // The comparison below is exact, so a zero spread must not let rounding alter the velocity.
  const Vec2 same = autoplay::Stray(v, {}, r);
  EXPECT_EQ(same.x, v.x);
  EXPECT_EQ(same.y, v.y);
}

}  // namespace
