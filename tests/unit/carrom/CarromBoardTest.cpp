// The board plays like a real one: proportions, the break, rest, rebounds, run length and pockets.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "carrom/CarromBoard.h"

using namespace carrom;
using engine::physics::PhysicsWorld;
using engine::physics::WorldDef;

namespace {

// Plays shots on the carrom board in a real physics world, stepped 0.02 s at a time, after
// checking the layout the board is built from. Table joins a world, a board and a list of caught
// bodies: a test places a piece, gives it a velocity, steps the world and reads positions and
// speeds back from it. When the board reports a piece in a pocket, Table's handler notes the body
// and hands it to Catch, which leaves it parked at the drop point. The layout tests need no world.
constexpr float kStep = 0.02f;

CarromLayout ShippedLayout() {
  CarromLayout layout;
  // A function that returns a value cannot use ASSERT_TRUE, so a failed load is recorded and the
  // caller carries on with whatever the layout holds.
  EXPECT_TRUE(LoadCarromLayout(DefaultCarromLayoutPath(), layout)) << DefaultCarromLayoutPath();
  return layout;
}

struct Table {
  explicit Table(CarromLayout layout, bool catchInPockets = true)
      : world(WorldDef{}), board(world, std::move(layout)) {
    // Without the handler nothing is noted or passed to Catch, so a run that crosses a pocket is
    // not cut short.
    if (catchInPockets) {
      // The handler keeps a pointer to this Table, so the Table has to stay where it was built for
      // as long as the board may call back.
      board.SetPocketHandler([this](const BoardPocket& pocket, BodyId body) {
        caught.push_back(body);
        board.Catch(pocket, body);
      });
    }
  }

  std::vector<BodyId> Moving() const {
    std::vector<BodyId> all = {board.BottomStriker().body};
    for (const auto& p : board.StartPieces()) all.push_back(p.body);
    return all;
  }

  bool AllStopped() const {
    for (BodyId b : Moving()) {
      // Existence is asked first, so a removed body counts as stopped. The speed is compared with
      // exact zero, which relies on the world bringing slow bodies to a full stop.
      if (world.Exists(b) && world.Speed(b) != 0.0f) return false;
    }
    return true;
  }

  // Steps until every body reads exactly zero speed; returns the game time it took.
  float RunToRest(float limit = 30.0f) {
    float t = 0.0f;
    // Reaching the limit raises no error here; a caller that needs true rest checks AllStopped
    // afterwards.
    while (!AllStopped() && t < limit) {
      world.Step(kStep);
      t += kStep;
    }
    return t;
  }

  // A placed striker is a sensor, which pieces pass through, so a shot has to make it solid again.
  // No step runs between these calls: the next one finds the striker in place, solid and moving.
  void Shoot(Vec2 from, Vec2 velocity) {
    const auto& s = board.BottomStriker();
    world.SetPosition(s.body, from);
    world.SetSensor(s.collider, false);
    world.SetVelocity(s.body, velocity);
  }

  // Must stay declared before board, which is built on it and has to be destroyed first.
  PhysicsWorld world;
  CarromBoard board;
  std::vector<BodyId> caught;
};

CarromLayout EmptyBoard() {
  CarromLayout l = ShippedLayout();
  l.puckPositions.clear();
  return l;
}

float FullForce(const CarromLayout& l) { return 1.5f * l.shootingPowerY; }  // longest pull-back

}  // namespace

TEST(CarromLayoutFile, InProportionToATournamentBoard) {
  const CarromLayout l = ShippedLayout();
  const float u = l.unitsPerCm;
  // Fixes the scale: 26.85 cm from the centre is 1.42 units, so a centimetre is about 0.0529 units
  // and the half size about 1.957. The sizes below are checked through the same factor, so they
  // have to change together.
  EXPECT_NEAR((37.0f - 10.15f) * u, 1.42f, 1e-4f) << "base lines 10.15 cm from the frame";
  EXPECT_FLOAT_EQ(l.baseLineY, 1.42f);
  EXPECT_NEAR(l.halfSize, 37.0f * u, 1e-4f);
  EXPECT_NEAR(l.piece.radius, 1.59f * u, 1e-4f);
  EXPECT_NEAR(l.striker.radius, 2.065f * u, 1e-4f);
  EXPECT_NEAR(l.pocketRadius, 2.225f * u, 1e-4f);
  EXPECT_NEAR(l.striker.mass / l.piece.mass, 2.8f, 0.15f);

  ASSERT_EQ(l.puckPositions.size(), 19u);
  int counts[3] = {0, 0, 0};
  // The colour serves as the array index, so the three enumerators must stay within 0 to 2.
  for (const auto& c : l.puckPositions) ++counts[c.color];
  EXPECT_EQ(counts[Color::BLACK], 9);
  EXPECT_EQ(counts[Color::WHITE], 9);
  EXPECT_EQ(counts[Color::RED], 1);
  EXPECT_EQ(l.puckPositions[0].color, Color::RED);
  EXPECT_EQ(l.puckPositions[0].position, (Vec2{0, 0}));
  for (std::size_t i = 0; i < l.puckPositions.size(); ++i) {
    for (std::size_t j = i + 1; j < l.puckPositions.size(); ++j) {
      const float d = (l.puckPositions[i].position - l.puckPositions[j].position).Length();
      EXPECT_GE(d, 2.0f * l.piece.radius) << i << " overlaps " << j;
    }
  }
  ASSERT_EQ(l.pockets.size(), 4u);
  for (const auto& p : l.pockets) {
    // Each pocket circle touches both of its cushions: 1.957 less a radius of 0.118 puts the
    // centre about 1.839 out on either axis.
    EXPECT_NEAR(std::abs(p.position.x), l.halfSize - l.pocketRadius, 1e-4f) << p.name;
    EXPECT_NEAR(std::abs(p.position.y), l.halfSize - l.pocketRadius, 1e-4f) << p.name;
  }
}

TEST(CarromLayoutFile, DefensiveReading) {
  CarromLayout l;
  EXPECT_FALSE(ParseCarromLayout("not json", l));
  EXPECT_FALSE(ParseCarromLayout("[1]", l));
  // A bad value costs only itself: the radius keeps its default while the mass beside it is read.
  // Of the five coins, the unknown colour, the missing position and the non-numeric coordinate are
  // dropped, leaving the red and the last white.
  ASSERT_TRUE(ParseCarromLayout(R"({"piece":{"radius":"big","mass":6},
      "puckPositions":[{"color":"RED","position":[0,0]},{"color":"GREEN","position":[1,1]},
                       {"color":"WHITE"},{"color":"BLACK","position":[0.5,"x"]},
                       {"color":"WHITE","position":[0.3,0.4]}]})",
                                l));
  EXPECT_FLOAT_EQ(l.piece.radius, CarromLayout{}.piece.radius);
  EXPECT_FLOAT_EQ(l.piece.mass, 6.0f);
  ASSERT_EQ(l.puckPositions.size(), 2u);
  EXPECT_EQ(l.puckPositions[1].color, Color::WHITE);
}

TEST(CarromBoardPlay, FullForceBreakScattersThePiecesAndEverythingComesToRest) {
  // Straight at the pack and slightly off centre, as players break.
  for (float x : {0.0f, 0.1f, -0.35f}) {
    Table t(ShippedLayout());
    const CarromLayout& l = t.board.Layout();
    std::vector<Vec2> start;
    for (const auto& p : t.board.StartPieces()) start.push_back(t.world.Position(p.body));
    const Vec2 from{x, -l.baseLineY};
    // Unit vector from the striker to the centre; from x -0.35 it is about (0.24, 0.97), so all
    // three breaks have the same speed.
    const Vec2 aim = (Vec2{0, 0} - from) * (1.0f / (Vec2{0, 0} - from).Length());
    t.Shoot(from, aim * FullForce(l));

    const float restTime = t.RunToRest();
    EXPECT_LE(restTime, 8.0f) << "x " << x;
    EXPECT_TRUE(t.AllStopped());
    int moved = 0;
    for (std::size_t i = 0; i < start.size(); ++i) {
      const Vec2 p = t.world.Position(t.board.StartPieces()[i].body);
      // A pocketed piece passes too, since its drop point counts as on the board.
      EXPECT_TRUE(t.board.OnBoard(p)) << "piece " << i << " left the board";
      if ((p - start[i]).Length() > 0.3f) ++moved;
    }
    EXPECT_GE(moved, 8) << "x " << x;
    EXPECT_TRUE(t.board.OnBoard(t.world.Position(t.board.BottomStriker().body)));
  }
}

TEST(CarromBoardPlay, StrikerReboundsFromACushion) {
  Table t(EmptyBoard());
  const float h = t.board.Layout().halfSize;
  t.Shoot({0, -1.42f}, {12.0f, 0});
  float maxX = 0.0f;
  bool cameBack = false;
  for (int i = 0; i < 400; ++i) {
    t.world.Step(kStep);
    const Vec2 p = t.world.Position(t.board.BottomStriker().body);
    maxX = std::max(maxX, p.x);
    // The limit of -1 asks for a real rebound, not a slight backward drift.
    if (t.world.Velocity(t.board.BottomStriker().body).x < -1.0f) cameBack = true;
  }
  EXPECT_TRUE(cameBack);
  EXPECT_LE(maxX, h);
  EXPECT_GT(maxX, h - 0.4f) << "it reached the cushion";
  EXPECT_LT(t.world.Position(t.board.BottomStriker().body).x, maxX - 0.5f);
}

TEST(CarromBoardPlay, FullForceStrikerAloneRunsThreeAndAHalfBoardLengths) {
  for (float degrees : {90.0f, 60.0f, 75.0f, 120.0f}) {
    Table t(EmptyBoard(), /*catchInPockets=*/false);
    const float rad = degrees * 3.14159265f / 180.0f;
    const Vec2 dir{std::cos(rad), std::sin(rad)};
    t.Shoot({0, -1.42f}, dir * FullForce(t.board.Layout()));
    const BodyId s = t.board.BottomStriker().body;
    float path = 0.0f;
    Vec2 last = t.world.Position(s);
    float time = 0.0f;
    while (t.world.Speed(s) != 0.0f && time < 30.0f) {
      t.world.Step(kStep);
      time += kStep;
      const Vec2 p = t.world.Position(s);
      // Adds straight pieces between steps, so a rebound inside a step is cut short and the sum
      // never exceeds the distance really run.
      path += (p - last).Length();
      last = p;
    }
    EXPECT_GE(path, 3.5f * t.board.BoardLength()) << degrees << " degrees";
    EXPECT_LE(time, 8.0f) << degrees << " degrees";
    EXPECT_TRUE(t.board.OnBoard(last));
  }
}

TEST(CarromBoardPlay, CoinIntoAPocketIsCaughtAndOnePastIsNot) {
  struct Case {
    const char* what;
    Vec2 from;
    Vec2 velocity;
    bool pocketed;
  };
  // The hard shot covers up to 0.84 units per axis in one step, far more than a pocket's width of
  // about 0.235. The coin along the cushion passes about 0.19 below the pocket's centre, outside
  // its radius of 0.118.
  const Case cases[] = {
      {"slowly into the top right pocket", {1.5f, 1.5f}, {1.2f, 1.2f}, true},
      {"hard into the bottom left pocket", {-0.3f, -0.3f}, {-42.0f, -42.0f}, true},
      {"along the top cushion, past the pocket", {1.0f, 1.65f}, {3.0f, 0.0f}, false},
      {"toward a pocket but too slow to reach it", {1.2f, 1.2f}, {0.35f, 0.35f}, false},
  };
  for (const Case& c : cases) {
    Table t(EmptyBoard());
    const BoardPiece coin = t.board.AddPiece(Color::WHITE, c.from);
    t.world.SetVelocity(coin.body, c.velocity);
    float time = 0.0f;
    while (t.world.Speed(coin.body) != 0.0f || time == 0.0f) {
      t.world.Step(kStep);
      time += kStep;
      // A coin that never settles ends the loop here and then fails the zero speed check, so the
      // test cannot hang.
      if (time > 10.0f) break;
    }
    EXPECT_EQ(t.caught.size(), c.pocketed ? 1u : 0u) << c.what;
    EXPECT_EQ(t.world.Speed(coin.body), 0.0f) << c.what;
    EXPECT_TRUE(t.board.OnBoard(t.world.Position(coin.body))) << c.what;
    if (c.pocketed) {
      EXPECT_TRUE(t.world.IsFrozen(coin.body)) << c.what;
      EXPECT_TRUE(t.world.IsSensor(coin.collider)) << c.what;
      EXPECT_FALSE(t.world.IsEnabled(coin.collider)) << c.what;
      bool atDrop = false;
      // Exact equality works because a caught coin is put on the point, not rolled there; which
      // pocket took it is not checked.
      for (const auto& p : t.board.Pockets()) atDrop |= t.world.Position(coin.body) == p.dropPoint;
      EXPECT_TRUE(atDrop) << c.what;
    }
  }
}

TEST(CarromBoardPlay, PlacedStrikerOverAPocketIsNeverCaught) {
  Table t(EmptyBoard());
  const auto& s = t.board.BottomStriker();
  t.world.SetPosition(s.body, t.board.Pockets()[0].position);  // a sensor while placed
  for (int i = 0; i < 10; ++i) t.world.Step(kStep);
  EXPECT_TRUE(t.caught.empty());
  t.world.SetSensor(s.collider, false);  // shot from there: caught at once
  t.world.Step(kStep);
  t.world.Step(kStep);
  // Exactly one: the second step must not report the same striker again.
  EXPECT_EQ(t.caught.size(), 1u);
}

TEST(CarromBoardPlay, HardShotIntoACornerIsCaughtThoughItReachesTheCushionsWithinAStep) {
  // At this speed the striker gets from outside the pocket to both cushions inside one step.
  Table t(EmptyBoard());
  // Leaving friction out, the first step ends near (1.62, -1.70), still 0.26 from the pocket's
  // centre, and the second would end near (2.08, -1.99), beyond both cushions. Looking only at
  // where steps end could miss the pocket.
  t.Shoot({1.158741f, -1.42f}, {22.988329f, -14.1610985f});
  for (int i = 0; i < 10; ++i) t.world.Step(kStep);
  ASSERT_EQ(t.caught.size(), 1u);
  EXPECT_EQ(t.caught[0], t.board.BottomStriker().body);
  EXPECT_EQ(t.world.Position(t.caught[0]), t.board.Pockets()[1].dropPoint);
}

TEST(CarromBoardPlay, TwoPiecesInOnePocketBothWaitAtItsDropPoint) {
  Table t(EmptyBoard());
  const BoardPiece a = t.board.AddPiece(Color::WHITE, {1.5f, 1.5f});
  const BoardPiece b = t.board.AddPiece(Color::BLACK, {1.2f, 1.55f});
  // Both coins need a little over 0.2 s to the pocket, so they arrive almost together.
  t.world.SetVelocity(a.body, {1.5f, 1.5f});
  t.world.SetVelocity(b.body, {3.0f, 1.3f});
  for (int i = 0; i < 200; ++i) t.world.Step(kStep);
  ASSERT_EQ(t.caught.size(), 2u);
  const Vec2 drop = t.board.Pockets()[2].dropPoint;
  EXPECT_EQ(t.world.Position(a.body), drop);
  // The two may share one point because caught pieces no longer collide; otherwise one would push
  // the other off it.
  EXPECT_EQ(t.world.Position(b.body), drop);
}
