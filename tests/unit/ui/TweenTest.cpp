// Tweens: easing endpoints, completion, loops, delay, time scale, death with the node.
#include <gtest/gtest.h>

#include "engine/ui/Geometry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Tween.h"

using namespace engine;
using namespace engine::ui;

namespace {
// Drives tweens frame by frame on a hand-moved clock and checks the values they write to nodes.
// Run advances the clock and then runs a frame, in that order, so each frame sees the new time. A
// Stage owns the clock, the app and one node, and the tweens are reached through the app, so tests
// share nothing with each other.
struct Stage {
  ManualClock clock;
  App app{clock};
  Node* node = app.CreateObject("coin");
  void Run(double seconds, double step = 0.05) {
    // Repeated addition of 0.05 can land a hair under the target; the tolerance keeps Run(0.5) at
    // ten frames instead of eleven.
    for (double t = 0; t + 1e-9 < seconds; t += step) {
      clock.Advance(step);
      app.Frame();
    }
  }
};
}  // namespace

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOne) {
  const Ease all[] = {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InCubic,
                      Ease::OutCubic, Ease::InOutCubic, Ease::InSine, Ease::OutSine, Ease::InOutSine,
                      Ease::InBack, Ease::OutBack, Ease::OutBounce};
  for (Ease e : all) {
    SCOPED_TRACE(static_cast<int>(e));
    EXPECT_EQ(Evaluate(e, 0), 0);
    EXPECT_EQ(Evaluate(e, 1), 1);
    // Input outside 0 to 1 is held at the nearer end, so a late frame can't carry a curve past its
    // target.
    EXPECT_EQ(Evaluate(e, -0.5f), 0);
    EXPECT_EQ(Evaluate(e, 1.5f), 1);
  }
  // Shapes that matter: out-back overshoots, in-back dips, the others stay inside.
  EXPECT_GT(Evaluate(Ease::OutBack, 0.7f), 1.0f);
  EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0.0f);
  EXPECT_FLOAT_EQ(Evaluate(Ease::Linear, 0.25f), 0.25f);
  // InQuad squares its input, 0.5 * 0.5 = 0.25, and OutQuad mirrors it, 1 - 0.25 = 0.75.
  EXPECT_FLOAT_EQ(Evaluate(Ease::InQuad, 0.5f), 0.25f);
  EXPECT_FLOAT_EQ(Evaluate(Ease::OutQuad, 0.5f), 0.75f);
  EXPECT_NEAR(Evaluate(Ease::InOutSine, 0.5f), 0.5f, 1e-6);
}

TEST(Tweens, ReachTheTargetExactlyAndCompleteOnce) {
  Stage s;
  s.node->rect.anchoredPosition = {0, 0};
  int done = 0;
  auto t = Tweens(s.app).LocalMove(s.node, {100, -50}, 1.0);
  t->SetEase(Ease::OutBack).OnComplete([&] { ++done; });
  s.Run(0.5);
  EXPECT_GT(s.node->rect.anchoredPosition.x, 0);
  // OutBack overshoots, so x may pass 100 on the way; the bound leaves room for that.
  EXPECT_LT(s.node->rect.anchoredPosition.x, 115);
  EXPECT_EQ(done, 0);
  s.Run(1.0);
  // The comparison is exact: the last step has to land on the target itself, not on a rounded
  // value near it.
  EXPECT_EQ(s.node->rect.anchoredPosition, (Vec2{100, -50}));
  EXPECT_EQ(done, 1);
  // The handle stays usable after the tween has finished and left the app's list.
  EXPECT_FALSE(t->active());
  EXPECT_EQ(Tweens(s.app).count(), 0u);
}

TEST(Tweens, DelayAndPingPongLoops) {
  Stage s;
  s.node->rect.scale = {1, 1};
  int done = 0;
  // Delay, way out and way back take 0.5 seconds each, so completion comes at 1.5 seconds, once
  // for both loops together.
  Tweens(s.app).Scale(s.node, {2, 2}, 0.5)->SetEase(Ease::Linear).SetDelay(0.5).SetLoops(2, LoopType::Yoyo).OnComplete([&] { ++done; });
  s.Run(0.5);  // the delay
  EXPECT_FLOAT_EQ(s.node->rect.scale.x, 1);
  s.Run(0.5);  // out
  EXPECT_NEAR(s.node->rect.scale.x, 2, 1e-5);
  s.Run(0.25);  // half way back
  EXPECT_NEAR(s.node->rect.scale.x, 1.5, 1e-5);
  EXPECT_EQ(done, 0);
  s.Run(0.25);
  EXPECT_FLOAT_EQ(s.node->rect.scale.x, 1);
  EXPECT_EQ(done, 1);
}

TEST(Tweens, TimeScaleZeroHoldsThemUnlessUnscaled) {
  Stage s;
  Node* other = s.app.CreateObject("other");
  Tweens(s.app).LocalMove(s.node, {10, 0}, 1.0)->SetEase(Ease::Linear);
  Tweens(s.app).LocalMove(other, {10, 0}, 1.0)->SetEase(Ease::Linear).SetUnscaled();
  s.app.SetTimeScale(0);
  // The clock runs for twice the duration, so only the zero time scale can be holding the first
  // tween at 0.
  s.Run(2.0);
  EXPECT_FLOAT_EQ(s.node->rect.anchoredPosition.x, 0);
  EXPECT_FLOAT_EQ(other->rect.anchoredPosition.x, 10);
}

TEST(Tweens, DieWithTheirNodeAndCanBeKilled) {
  Stage s;
  Node* child = s.node->CreateChild("badge");
  auto* image = child->AddComponent<Image>();
  int done = 0;
  auto fade = Tweens(s.app).Fade(child, 0, 1.0);
  fade->OnComplete([&] { ++done; });
  s.Run(0.3);
  EXPECT_LT(image->tint.a, 1);
  // The parent is destroyed, not the faded child, so the tween has to end with the whole subtree
  // and without completing.
  Destroy(s.node);
  s.Run(2.0);
  EXPECT_EQ(done, 0);
  EXPECT_FALSE(fade->active());
  EXPECT_EQ(Tweens(s.app).count(), 0u);

  Node* n = s.app.CreateObject("striker");
  float seen = -1;
  Tweens(s.app).Value(n, 0, 10, 1.0, [&](float v) { seen = v; })->SetEase(Ease::Linear).OnComplete([&] { ++done; });
  s.Run(0.5);
  // With true, Kill first jumps to the end value and runs the completion, which is why seen goes
  // from about 5 to 10. It returns how many tweens it ended.
  EXPECT_EQ(Tweens(s.app).Kill(n, true), 1);
  EXPECT_FLOAT_EQ(seen, 10);
  EXPECT_EQ(done, 1);
}

TEST(Tweens, MoveTargetsTheRootSpacePosition) {
  Stage s;
  s.node->rect.size = {400, 400};
  Node* parent = s.node->CreateChild("board");
  parent->rect.scale = {2, 2};
  Node* coin = parent->CreateChild("coin");
  Tweens(s.app).Move(coin, {100, 60}, 0.2);
  s.Run(0.5);
  EXPECT_NEAR(WorldPosition(*coin).x, 100, 1e-4);
  EXPECT_NEAR(WorldPosition(*coin).y, 60, 1e-4);
  // The board doubles its children's offsets, so root-space 100 becomes a local 50.
  EXPECT_NEAR(coin->rect.anchoredPosition.x, 50, 1e-4);
}
