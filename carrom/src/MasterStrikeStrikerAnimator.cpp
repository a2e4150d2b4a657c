// The end of a Master Strike shot: the striker goes back to the base line and the strike counts.
#include "carrom/MasterStrikeStrikerAnimator.h"

#include <algorithm>

#include "carrom/MasterStrikeManager.h"

namespace carrom {

MasterStrikeStrikerAnimator::MasterStrikeStrikerAnimator(MasterStrikeManager& manager, BodyId striker)
    : manager_(manager), striker_(striker) {}

// The player's line lies on the negative side: a baseLineY of 1.5 gives {0, -1.5}.
Vec2 MasterStrikeStrikerAnimator::BaseLineCentre() const { return {0.0f, -manager_.Board().Layout().baseLineY}; }

// Only prepares the way back; FixedUpdate does the moving. As a sensor the striker passes through
// pieces instead of pushing them.
void MasterStrikeStrikerAnimator::MoveBackStriker() {
  PhysicsWorld& world = manager_.World();
  manager_.SetTint(striker_, engine::ui::kWhite);
  gameObject()->rect.scale = {0.4f, 0.4f};
  world.SetVelocity(striker_, {});
  world.SetAngularVelocity(striker_, 0.0f);
  world.SetSensor(manager_.Board().MainCollider(striker_), true);
  animateStrikerDuration = 0.0f;
  animateStriker = true;
}

void MasterStrikeStrikerAnimator::ResetStrikerColor() {
  manager_.World().SetFrozen(striker_, false);
  manager_.SetTint(striker_, engine::ui::kWhite);
  gameObject()->rect.scale = {0.4f, 0.4f};
}

// Covers the shot, the second spent in a pocket and the glide home, with no gap in which a new
// shot could begin.
bool MasterStrikeStrikerAnimator::Busy() const {
  return isMoving || animateStriker || IsInvoking("ResetStriker");
}

void MasterStrikeStrikerAnimator::FixedUpdate() {
  PhysicsWorld& world = manager_.World();
  const ColliderId circle = manager_.Board().MainCollider(striker_);
  if (animateStriker) {
    animateStrikerDuration += static_cast<float>(time().deltaTime);
    // Measured from the present position, not the starting one, so the glide speeds up: f = 0.25
    // and then 0.5 leaves 0.75 and then 0.375 of the way.
    const Vec2 from = world.Position(striker_);
    const float f = std::clamp(animateStrikerDuration / animateStrikerEndDuration, 0.0f, 1.0f);
    manager_.Place(striker_, from + (BaseLineCentre() - from) * f);
    if (animateStrikerDuration > animateStrikerEndDuration) {
      animateStriker = false;
      manager_.Place(striker_, BaseLineCentre());
      world.SetEnabled(circle, true);  // a pocket switched it off
    }
  }

  if (!isMoving || !manager_.AllPucksStopped()) return;
  // Cleared at once, so the steps below run once per shot.
  isMoving = false;
  // A pocket switches the collider off, so its state tells where the striker ended.
  if (world.IsEnabled(circle)) {
    manager_.Log("Ball stopped");
    MoveBackStriker();
  } else {
    manager_.Log("Ball stopped inside hole");
    Invoke("ResetStriker", 1.0, [this] {
      ResetStrikerColor();
      MoveBackStriker();
    });
  }
  // The reward is set first, then the strike is taken off; the last call reads both.
  manager_.SetPlayerReward();
  manager_.FinishedChance();
  manager_.IsMasterStrikeOver();
}

}  // namespace carrom
