// The frame's pointer state as the window layer and the automation channel feed it.
#include <gtest/gtest.h>

#include "Harness.h"

using namespace engine;
using testing_runtime::Harness;

TEST(Pointer, EdgesLastOneFrameAndPositionsConvert) {
  Harness h;
  Input& in = h.app.input();
  in.SetScreenToWorld([](Vec2 p) { return Vec2{p.x / 100, p.y / 100}; });
  in.SetWorldToScreen([](Vec2 p) { return Vec2{p.x * 100, p.y * 100}; });

  in.Feed({PointerPhase::Down, {200, 300}, PointerSpace::Screen});
  EXPECT_FALSE(in.PrimaryDown());  // counts from the next frame
  h.Frame(0.01);
  EXPECT_TRUE(in.PrimaryDown());
  EXPECT_TRUE(in.PrimaryHeld());
  EXPECT_EQ(in.worldPosition(), (Vec2{2, 3}));

  in.Feed({PointerPhase::Move, {1.5f, -1}, PointerSpace::World});
  h.Frame(0.01);
  EXPECT_FALSE(in.PrimaryDown());
  EXPECT_TRUE(in.PrimaryHeld());
  EXPECT_EQ(in.screenPosition(), (Vec2{150, -100}));

  in.Feed({PointerPhase::Up, {1.5f, -1}, PointerSpace::World});
  h.Frame(0.01);
  EXPECT_TRUE(in.PrimaryUp());
  EXPECT_FALSE(in.PrimaryHeld());
  h.Frame(0.01);
  EXPECT_FALSE(in.PrimaryUp());

  // A tap inside one frame shows both edges in that frame.
  in.Feed({PointerPhase::Down, {0, 0}, PointerSpace::World});
  in.Feed({PointerPhase::Up, {0, 0}, PointerSpace::World});
  h.Frame(0.01);
  EXPECT_TRUE(in.PrimaryDown());
  EXPECT_TRUE(in.PrimaryUp());
  EXPECT_FALSE(in.PrimaryHeld());
}
