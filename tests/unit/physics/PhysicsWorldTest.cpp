// Reports, queued changes, sleeping and the swept sensor test of the physics world.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/physics/PhysicsWorld.h"

using namespace engine::physics;

namespace {

// Builds small scenes of discs and edges, steps the world and counts the reports it sends. AddDisc
// supplies most bodies; a test then subscribes to overlaps or contact begins of a body and
// compares counts, speeds or positions after a number of steps. The subscription object has to be
// held while reports are wanted, because destroying it ends them. Changes asked for inside a
// report wait until the reports of that step are over.
constexpr float kStep = 0.02f;

// Both ids are kept because subscriptions, positions and velocities go by body, while the sensor
// and enabled switches go by collider.
struct Piece {
  BodyId body;
  ColliderId collider;
};

// The body has to exist before its circle can be added. The flags default to a solid, moving disc
// that is not swept.
Piece AddDisc(PhysicsWorld& w, Vec2 at, Vec2 velocity, float radius, bool sensor = false,
              bool isStatic = false, bool swept = false) {
  BodyDef bd;
  bd.position = at;
  bd.velocity = velocity;
  bd.isStatic = isStatic;
  const BodyId b = w.CreateBody(bd);
  CircleDef cd;
  cd.radius = radius;
  cd.sensor = sensor;
  cd.swept = swept;
  return {b, w.AddCircle(b, cd)};
}

}  // namespace

TEST(PhysicsOverlap, ReportedOnEveryStepWhileOverlappingAndNotAfter) {
  PhysicsWorld w;
  const Piece pocket = AddDisc(w, {0, 0}, {}, 0.2f, true, true);
  // The centres are 0.1 apart and the radii add up to 0.3, so the two overlap from the start, and
  // with no velocity the coin stays there.
  const Piece coin = AddDisc(w, {0.1f, 0}, {}, 0.1f);
  int pocketSide = 0, coinSide = 0;
  auto s1 = w.OnOverlap(pocket.body, [&](const Touch& t) {
    EXPECT_EQ(t.self, pocket.body);
    EXPECT_EQ(t.other, coin.body);
    EXPECT_EQ(t.otherCollider, coin.collider);
    ++pocketSide;
  });
  auto s2 = w.OnOverlap(coin.body, [&](const Touch& t) {
    EXPECT_EQ(t.self, coin.body);
    ++coinSide;
  });
  for (int i = 0; i < 10; ++i) w.Step(kStep);
  // Box2D reports the begin once; the overlap comes every step (the first needs one step to form).
  EXPECT_GE(pocketSide, 9);
  EXPECT_EQ(pocketSide, coinSide);

  w.SetPosition(coin.body, {5, 0});
  // One step passes before the count is taken, so the world can notice that the pair has parted.
  w.Step(kStep);
  const int before = pocketSide;
  for (int i = 0; i < 5; ++i) w.Step(kStep);
  EXPECT_EQ(pocketSide, before);
}

TEST(PhysicsOverlap, SensorFlipAndDisableOnAnOverlapInProgress) {
  PhysicsWorld w;
  const Piece a = AddDisc(w, {0, 0}, {}, 0.1f, false, true);
  // The centres are 0.15 apart against radii adding up to 0.2, so the discs touch from the first
  // step.
  const Piece b = AddDisc(w, {0.15f, 0}, {}, 0.1f);
  int reports = 0;
  auto sub = w.OnOverlap(a.body, [&](const Touch&) { ++reports; });
  w.Step(kStep);
  w.Step(kStep);
  EXPECT_EQ(reports, 0) << "two solid colliders do not overlap-report";

  // Made a sensor while touching: no new begin from the engine, yet it is an overlap now.
  w.SetSensor(b.collider, true);
  w.Step(kStep);
  EXPECT_EQ(reports, 1);
  w.SetEnabled(b.collider, false);
  w.Step(kStep);
  w.Step(kStep);
  EXPECT_EQ(reports, 1) << "a disabled collider takes part in nothing";
  w.SetEnabled(b.collider, true);
  for (int i = 0; i < 3; ++i) w.Step(kStep);
  // The count may lag by a step, since the pair has to form again after the collider is enabled.
  EXPECT_GE(reports, 2);
  // The point lies 0.2 from the centre of a, outside its 0.1 disc, so only b can answer.
  EXPECT_TRUE(w.ProbePoint({0.2f, 0}) == std::vector<ColliderId>{b.collider});
  w.SetEnabled(b.collider, false);
  EXPECT_TRUE(w.ProbePoint({0.2f, 0}).empty());

  // A touch area answers probes and touches nothing.
  CircleDef touch;
  touch.radius = 0.5f;
  touch.sensor = true;
  touch.probeOnly = true;
  const ColliderId area = w.AddCircle(a.body, touch);
  const int kept = reports;
  w.SetEnabled(b.collider, true);
  for (int i = 0; i < 3; ++i) w.Step(kStep);
  // This point is inside the 0.5 touch area but outside the 0.1 disc, and b is on the other side.
  EXPECT_EQ(w.ProbePoint({-0.4f, 0}), std::vector<ColliderId>{area});
  // The touch area surrounds b, so if it took part in overlaps it would raise the count of a above
  // one per step.
  EXPECT_EQ(reports - kept, 3) << "only the solid-sensor pair of b, not the touch area";
}

TEST(PhysicsContact, BeginOnceWithRelativeSpeedSeenFromEachSide) {
  struct Case {
    float va, vb;
  };
  // The closing speeds are 4, 3 and 5. The surfaces start 0.4 apart, so even the slowest pair
  // meets after about 0.13 s, well inside the 50 steps, which last one second.
  for (const Case c : {Case{2.0f, -2.0f}, Case{3.0f, 0.0f}, Case{0.0f, -5.0f}}) {
    PhysicsWorld w;
    const Piece a = AddDisc(w, {-0.3f, 0}, {c.va, 0}, 0.1f);
    const Piece b = AddDisc(w, {0.3f, 0}, {c.vb, 0}, 0.1f);
    std::vector<Touch> seenA, seenB;
    auto s1 = w.OnContactBegin(a.body, [&](const Touch& t) { seenA.push_back(t); });
    auto s2 = w.OnContactBegin(b.body, [&](const Touch& t) { seenB.push_back(t); });
    for (int i = 0; i < 50; ++i) w.Step(kStep);
    ASSERT_EQ(seenA.size(), 1u) << c.va << " " << c.vb;
    ASSERT_EQ(seenB.size(), 1u);
    EXPECT_EQ(seenA[0].self, a.body);
    EXPECT_EQ(seenA[0].other, b.body);
    EXPECT_EQ(seenB[0].self, b.body);
    EXPECT_EQ(seenB[0].other, a.body);
    EXPECT_NEAR(seenA[0].relativeSpeed, c.va - c.vb, 1e-3f);
    // Both sides get the same positive figure; it is not negated for the second body.
    EXPECT_FLOAT_EQ(seenA[0].relativeSpeed, seenB[0].relativeSpeed);
  }
}

TEST(PhysicsQueue, ChangesInsideReportsWaitForTheEndOfTheReports) {
  PhysicsWorld w;
  const Piece pocket = AddDisc(w, {0, 0}, {}, 0.2f, true, true);
  const Piece coin = AddDisc(w, {0.05f, 0}, {}, 0.1f);
  int pocketReports = 0, coinReports = 0;
  auto s1 = w.OnOverlap(pocket.body, [&](const Touch& t) {
    ++pocketReports;
    // The request is only queued here, which is why the coin still exists below and its own
    // handler is still called.
    w.DestroyBody(t.other);
    w.SetVelocity(t.other, {1, 1});  // on a body about to go: harmless
    EXPECT_TRUE(w.Exists(t.other)) << "still there until the reports end";
  });
  auto s2 = w.OnOverlap(coin.body, [&](const Touch&) { ++coinReports; });
  // The loop stops as soon as the coin is gone and allows a few steps for the overlap to form.
  for (int i = 0; i < 5 && w.Exists(coin.body); ++i) w.Step(kStep);
  EXPECT_FALSE(w.Exists(coin.body));
  EXPECT_EQ(pocketReports, 1);
  EXPECT_EQ(coinReports, 1) << "the other side of the same step is still delivered";
  for (int i = 0; i < 3; ++i) w.Step(kStep);
  EXPECT_EQ(pocketReports, 1);
  EXPECT_EQ(w.BodyCount(), 1u);
}

TEST(PhysicsQueue, DroppedSubscriptionStopsReports) {
  PhysicsWorld w;
  const Piece pocket = AddDisc(w, {0, 0}, {}, 0.2f, true, true);
  AddDisc(w, {0.05f, 0}, {}, 0.1f);
  int reports = 0;
  {
    // The inner scope ends the subscription while the overlap itself continues, so silence
    // afterwards can only come from the dropped subscription.
    auto sub = w.OnOverlap(pocket.body, [&](const Touch&) { ++reports; });
    w.Step(kStep);
    w.Step(kStep);
  }
  const int kept = reports;
  // Without this check the test would also pass if no report had ever been sent.
  EXPECT_GT(kept, 0);
  w.Step(kStep);
  EXPECT_EQ(reports, kept);
}

TEST(PhysicsSleep, RestingBodyFallsAsleepWithExactlyZeroSpeed) {
  PhysicsWorld w;
  BodyDef bd;
  bd.velocity = {3, 1};
  bd.angularVelocity = 2;
  // Damping is what brings the disc to rest, as nothing else in this world slows it down.
  bd.linearDamping = 2.0f;
  bd.angularDamping = 2.0f;
  const BodyId b = w.CreateBody(bd);
  CircleDef cd;
  cd.radius = 0.1f;
  w.AddCircle(b, cd);
  int steps = 0;
  // The cap of 2000 steps, 40 seconds of world time, keeps a body that never sleeps from hanging
  // the test.
  while (w.IsAwake(b) && steps < 2000) {
    w.Step(kStep);
    ++steps;
  }
  ASSERT_FALSE(w.IsAwake(b));
  // The comparison is exact on purpose: a sleeping body must read as zero and not merely as very
  // slow.
  EXPECT_EQ(w.Speed(b), 0.0f);
  EXPECT_EQ(w.AngularVelocity(b), 0.0f);
  EXPECT_LT(steps * kStep, 10.0f);

  // Frozen bodies read zero at once and keep their place.
  const Piece moving = AddDisc(w, {1, 1}, {4, 0}, 0.1f);
  w.SetFrozen(moving.body, true);
  w.Step(kStep);
  EXPECT_EQ(w.Speed(moving.body), 0.0f);
  EXPECT_EQ(w.Position(moving.body), (Vec2{1, 1}));
  w.SetFrozen(moving.body, false);
  // The velocity is set again after the release, so the test does not depend on what became of the
  // earlier speed.
  w.SetVelocity(moving.body, {1, 0});
  w.Step(kStep);
  EXPECT_GT(w.Position(moving.body).x, 1.0f);
}

TEST(PhysicsSwept, FastBodyCrossingASmallSensorIsCaught) {
  // 1.5 units per step against a sensor that a 0.05 disc overlaps only within 0.08 of its centre.
  for (bool swept : {false, true}) {
    PhysicsWorld w;
    const Piece pocket = AddDisc(w, {0, 0}, {}, 0.03f, true, true, swept);
    // The disc goes from -0.7 to 0.8 in one step and is clear of the sensor at both ends. Its path
    // passes 0.01 from the centre, within the 0.08 reach, so only a test along the path finds it.
    AddDisc(w, {-0.7f, 0.01f}, {75.0f, 0}, 0.05f);
    int reports = 0;
    auto sub = w.OnOverlap(pocket.body, [&](const Touch&) { ++reports; });
    for (int i = 0; i < 5; ++i) w.Step(kStep);
    EXPECT_EQ(reports, swept ? 1 : 0) << "swept " << swept;
  }
  // A fast body passing beside the sensor is not caught.
  PhysicsWorld w;
  const Piece pocket = AddDisc(w, {0, 0}, {}, 0.03f, true, true, true);
  // This path runs 0.1 from the centre, outside the 0.08 reach.
  AddDisc(w, {-0.7f, 0.1f}, {75.0f, 0}, 0.05f);
  int reports = 0;
  auto sub = w.OnOverlap(pocket.body, [&](const Touch&) { ++reports; });
  for (int i = 0; i < 5; ++i) w.Step(kStep);
  EXPECT_EQ(reports, 0);
}

TEST(PhysicsSwept, BounceInsideOneStepStillCrossesTheSensor) {
  // The sensor sits just in front of a wall; a fast body reaches the wall and turns back within
  // one step, so its start and end of step both lie well away from the sensor.
  PhysicsWorld w;
  BodyDef wall;
  wall.isStatic = true;
  const BodyId wallBody = w.CreateBody(wall);
  EdgeDef edge;
  edge.points = {{1.0f, -1.0f}, {1.0f, 1.0f}};
  edge.material.restitution = 1.0f;
  // With full restitution and no speed threshold, the body leaves the wall about as fast as it
  // arrived.
  edge.material.restitutionThreshold = 0.0f;
  w.AddEdge(wallBody, edge);
  // The wall stops the moving disc's centre at 0.95, and the sensor overlaps it within 0.06 of
  // 0.93, so the disc has to enter the sensor before it can bounce.
  const Piece pocket = AddDisc(w, {0.93f, 0.0f}, {}, 0.01f, true, true, true);
  BodyDef bd;
  bd.position = {0.5f, 0.0f};
  // At 60 units per second a step covers 1.2 units, far more than the 0.45 to the wall.
  bd.velocity = {60.0f, 0.0f};
  bd.bullet = true;
  const BodyId body = w.CreateBody(bd);
  CircleDef cd;
  cd.radius = 0.05f;
  cd.material.restitution = 1.0f;
  cd.material.restitutionThreshold = 0.0f;
  w.AddCircle(body, cd);
  int reports = 0;
  auto sub = w.OnOverlap(pocket.body, [&](const Touch&) { ++reports; });
  w.Step(kStep);
  EXPECT_LT(w.Velocity(body).x, 0.0f) << "it bounced within the step";
  EXPECT_GT(std::abs(w.Position(body).x - 0.93f), 0.06f) << "and ended away from the sensor";
  // The disc crosses the sensor on the way in and again on the way out, yet one step gives one
  // report.
  EXPECT_EQ(reports, 1);
}
