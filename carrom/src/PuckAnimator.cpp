// Piece motions, each a one-second ease toward its target, and the contact sound.
#include "carrom/PuckAnimator.h"

#include "carrom/CarromScreen.h"

namespace carrom {

PuckAnimator::PuckAnimator(CarromScreen& screen, BodyId piece) : screen_(screen), piece_(piece) {}

void PuckAnimator::Awake() {
  audioEnabled = screen_.Config().audioEnabled;
  // The callback gets the address of audioEnabled and reads it at each contact, so a later change
  // takes effect without subscribing again. The field must outlive the subscription.
  contactSub_ = screen_.ContactSound(piece_, "puck_hit", &audioEnabled);
}

void PuckAnimator::AnimatePuck(Vec2 target) {
  screen_.PlayEffect("striker_drag");
  screen_.World().SetFrozen(piece_, false);
  gameObject()->rect.scale = {0.45f, 0.45f};
  screen_.SetTint(piece_, engine::ui::kWhite);
  // AnimatePuckToScore writes this same target, so starting one motion redirects the other if it
  // is still running. The queen motion keeps its own target.
  end = target;
  animateStrikerDuration = 0.0f;
  animateStriker = true;
}

void PuckAnimator::AnimatePuckToScore(Vec2 target) {
  gameObject()->rect.scale = {0.6f, 0.6f};
  screen_.SetTint(piece_, engine::ui::kWhite);
  end = target;
  animatePuckDuration = 0.0f;
  animatePuck = true;
}

void PuckAnimator::AnimateQueenPuck(Vec2 target) {
  queenend = target;
  animateQueenPuckDuration = 0.0f;
  animateQueenPuck = true;
}

// Starts from the current position each time, so the share covered grows with elapsed: at 0.25 it
// closes a quarter of the remaining gap, and from 1.0 it sits on the target.
void PuckAnimator::Move(float& elapsed, Vec2 target, float dt) {
  elapsed += dt;
  const Vec2 from = screen_.World().Position(piece_);
  screen_.Place(piece_, from + (target - from) * std::clamp(elapsed / 1.0f, 0.0f, 1.0f));
}

void PuckAnimator::Update() {
  const float dt = static_cast<float>(time().deltaTime);
  PhysicsWorld& world = screen_.World();
  const ColliderId circle = screen_.Board().MainCollider(piece_);
  if (animateStriker && animateStrikerDuration > animateStrikerEndDuration) {
    // The piece becomes solid and enabled only after its slide has ended, so it does not collide
    // through this collider's settings earlier than that.
    world.SetSensor(circle, false);
    world.SetEnabled(circle, true);
    animateStriker = false;
  }
  if (animatePuck && animatePuckDuration > animatePuckEndDuration) {
    animatePuck = false;
    screen_.RemovePieceObject(piece_);  // this behaviour goes with it
    // Must return at once: the removal takes this behaviour along, so touching its fields
    // afterwards would use a destroyed object.
    return;
  }
  if (animateQueenPuck && animateQueenPuckDuration > animateQueenPuckEndDuration) animateQueenPuck = false;
  if (animateStriker) Move(animateStrikerDuration, end, dt);
  if (animatePuck) Move(animatePuckDuration, end, dt);
  if (animateQueenPuck) Move(animateQueenPuckDuration, queenend, dt);
}

}  // namespace carrom
