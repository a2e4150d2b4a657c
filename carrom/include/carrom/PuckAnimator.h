// A piece's motions after a shot (back to the centre, off to a score icon, the red copy's flight)
// and its contact sound.
#pragma once

#include "carrom/CarromBoard.h"
#include "engine/physics/Subscription.h"
#include "engine/runtime/Behaviour.h"

namespace carrom {

class CarromScreen;

class PuckAnimator : public engine::Behaviour {
 public:
  PuckAnimator(CarromScreen& screen, BodyId piece);

  Vec2 end;
  Vec2 queenend;
  bool audioEnabled = true;
  bool animateStriker = false;
  float animateStrikerDuration = 0.0f;
  float animateStrikerEndDuration = 1.0f;
  bool animatePuck = false;
  float animatePuckDuration = 0.0f;
  float animatePuckEndDuration = 1.0f;
  bool animateQueenPuck = false;
  float animateQueenPuckDuration = 0.0f;
  float animateQueenPuckEndDuration = 1.0f;

  void AnimatePuck(Vec2 target);
  void AnimatePuckToScore(Vec2 target);
  void AnimateQueenPuck(Vec2 target);
  BodyId Body() const { return piece_; }

  void Awake() override;
  void Update() override;

 private:
  void Move(float& elapsed, Vec2 target, float dt);

  CarromScreen& screen_;
  BodyId piece_;
  engine::physics::Subscription contactSub_;
};

}  // namespace carrom
