// Game time, the fixed step, the frame cap and the time scale.
#include <gtest/gtest.h>

#include <cmath>

#include "Harness.h"

using namespace engine;
using testing_runtime::Harness;
using testing_runtime::Recorder;

namespace {

class FixedProbe : public Behaviour {
 public:
  void FixedUpdate() override {
    ++steps;
    sawTime = time().time;
    sawDelta = time().deltaTime;
  }
  int steps = 0;
  double sawTime = -1, sawDelta = -1;
};

}  // namespace

TEST(FrameTime, FixedStepsFollowGameTimeOverUnevenFrames) {
  Harness h;
  auto* probe = h.app.CreateObject("probe")->AddComponent<FixedProbe>();
  int physics = 0;
  h.app.SetPhysicsStep([&](double dt) {
    EXPECT_DOUBLE_EQ(dt, 0.02);
    EXPECT_EQ(physics + 1, probe->steps);  // physics runs after that step's FixedUpdate
    ++physics;
  });
  const double frames[] = {0.013, 0.05, 0.001, 0.006, 0.1, 0.0199, 0.0001, 0.07, 0.2};
  double total = 0;
  for (double f : frames) {
    h.Frame(f);
    total += f;
    const int expected = static_cast<int>(std::floor(total / 0.02 + 1e-9));
    EXPECT_EQ(probe->steps, expected) << "after " << total << " s";
    EXPECT_EQ(physics, expected);
    EXPECT_NEAR(h.app.time().fixedTime, expected * 0.02, 1e-12);
    EXPECT_LE(h.app.time().fixedTime, h.app.time().time + 1e-9);
  }
  EXPECT_NEAR(h.app.time().time, total, 1e-9);
  // Inside a fixed step, time and deltaTime are the step's.
  EXPECT_NEAR(probe->sawTime, probe->steps * 0.02, 1e-12);
  EXPECT_DOUBLE_EQ(probe->sawDelta, 0.02);
}

TEST(FrameTime, ALongStallCarriesAtMostAThirdOfASecond) {
  Harness h;
  auto* probe = h.app.CreateObject("probe")->AddComponent<FixedProbe>();
  h.Frame(2.0);
  EXPECT_NEAR(h.app.time().deltaTime, 0.3333, 1e-12);
  EXPECT_NEAR(h.app.time().time, 0.3333, 1e-12);
  EXPECT_NEAR(h.app.time().unscaledTime, 2.0, 1e-12);
  EXPECT_EQ(probe->steps, 16);  // floor(0.3333 / 0.02)
  h.Frame(0.0067);              // 0.34 s of game time in all
  EXPECT_EQ(probe->steps, 17);
}

TEST(FrameTime, TimeScaleScalesGameTimeButNotRealTime) {
  Harness h;
  h.app.SetTimeScale(0.5);
  h.Run(1.0, 0.1);
  EXPECT_NEAR(h.app.time().time, 0.5, 1e-9);
  EXPECT_NEAR(h.app.time().unscaledTime, 1.0, 1e-9);
  h.app.SetTimeScale(-3);
  EXPECT_EQ(h.app.timeScale(), 0);
}

// The carrom pause: while the time scale is 0 nothing timed in game time moves, and
// everything picks up where it stood once the scale is back.
TEST(FrameTime, TimeScaleZeroFreezesFixedStepsDelayedCallsAndWaits) {
  Harness h;
  auto* probe = h.app.CreateObject("probe")->AddComponent<FixedProbe>();
  int delayed = 0, repeated = 0, gameWaitDone = 0, realWaitDone = 0;
  probe->Invoke("Later", 1.0, [&] { ++delayed; });
  probe->InvokeRepeating("Tick", 0.5, 0.5, [&] { ++repeated; });
  probe->StartCoroutine([](int& done) -> Routine {
    co_await WaitSeconds{1.0};
    ++done;
  }(gameWaitDone));
  probe->StartCoroutine([](int& done) -> Routine {
    co_await WaitRealtime{1.0};
    ++done;
  }(realWaitDone));

  h.Run(0.6, 0.02);  // 0.6 s at scale 1
  EXPECT_EQ(repeated, 1);
  const int stepsBefore = probe->steps;

  h.app.SetTimeScale(0);
  h.Run(5.0, 0.05);
  EXPECT_EQ(probe->steps, stepsBefore);
  EXPECT_EQ(delayed, 0);
  EXPECT_EQ(repeated, 1);
  EXPECT_EQ(gameWaitDone, 0);
  EXPECT_EQ(realWaitDone, 1);  // real-time waits do not stop
  EXPECT_TRUE(probe->IsInvoking("Later"));
  EXPECT_DOUBLE_EQ(h.app.time().deltaTime, 0);

  h.app.SetTimeScale(1);
  h.Run(0.38, 0.02);  // game time 0.98: not yet
  EXPECT_EQ(delayed, 0);
  EXPECT_EQ(gameWaitDone, 0);
  h.Run(0.04, 0.02);  // 1.02
  EXPECT_EQ(delayed, 1);
  EXPECT_EQ(gameWaitDone, 1);
  EXPECT_EQ(repeated, 2);
  EXPECT_FALSE(probe->IsInvoking("Later"));
  EXPECT_GT(probe->steps, stepsBefore);
}
