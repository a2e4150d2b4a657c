// Animator triggers and timed states, the way match banners use them.
#include <gtest/gtest.h>

#include "engine/runtime/App.h"
#include "engine/ui/Animator.h"

using namespace engine;
using namespace engine::ui;

TEST(Animator, TriggersSwitchStatesAndTimedStatesMoveOn) {
  ManualClock clock;
  App app(clock);
  auto* anim = app.CreateObject("foulAnimator")->AddComponent<Animator>();
  anim->Define({{"idle", {}}, {"foul", {1.0, "idle"}}, {"show", {0.5, ""}}},
               {{"foul", "idle", "foul"}, {"show", "*", "show"}}, "idle");
  std::vector<std::string> ended;
  anim->onStateEnd.AddListener([&](const std::string& s) { ended.push_back(s); });
  auto run = [&](double seconds) {
    for (double t = 0; t + 1e-9 < seconds; t += 0.1) {
      clock.Advance(0.1);
      app.Frame();
    }
  };

  anim->SetTrigger("foul");
  EXPECT_EQ(anim->currentState(), "foul");
  EXPECT_FALSE(anim->IsTriggerSet("foul"));  // taken
  // "foul" is only allowed from idle: it latches while the banner plays...
  anim->SetTrigger("foul");
  EXPECT_TRUE(anim->IsTriggerSet("foul"));
  run(0.5);
  EXPECT_NEAR(anim->normalizedTime(), 0.5, 1e-9);
  run(0.7);
  // ...and fires as soon as the state is back to idle.
  EXPECT_EQ(ended, std::vector<std::string>{"foul"});
  EXPECT_EQ(anim->currentState(), "foul");
  EXPECT_FALSE(anim->IsTriggerSet("foul"));

  anim->SetTrigger("show");  // from any state
  EXPECT_TRUE(anim->IsInState("show"));
  run(1.0);
  EXPECT_EQ(anim->currentState(), "show");  // no next: holds at its end
  EXPECT_EQ(anim->normalizedTime(), 1);
  EXPECT_EQ(anim->triggerHistory(), (std::vector<std::string>{"foul", "foul", "show"}));

  anim->Play("idle");
  app.SetTimeScale(0);
  anim->SetTrigger("foul");
  run(3.0);
  EXPECT_EQ(anim->currentState(), "foul");  // frozen with game time
  EXPECT_EQ(anim->normalizedTime(), 0);
  anim->SetBool("Inactive", true);
  EXPECT_TRUE(anim->GetBool("Inactive"));
  EXPECT_FALSE(anim->GetBool("Other"));
}
