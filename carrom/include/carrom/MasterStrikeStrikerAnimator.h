// The Master Strike striker's slide back to its base line and the end-of-shot check that counts
// a strike.
#pragma once

#include "carrom/CarromBoard.h"
#include "engine/runtime/Behaviour.h"

namespace carrom {

class MasterStrikeManager;

// Lives on the striker's object. A variant of the match's striker animator with one striker,
// no turn and no opponent.
class MasterStrikeStrikerAnimator : public engine::Behaviour {
 public:
  MasterStrikeStrikerAnimator(MasterStrikeManager& manager, BodyId striker);

  bool isMoving = false;  // a shot is in motion and waits for all pieces to stop
  bool animateStriker = false;
  float animateStrikerDuration = 0.0f;
  float animateStrikerEndDuration = 1.0f;

  Vec2 BaseLineCentre() const;
  // Back to the base line's centre over 1 s, as a sensor, white and at its size.
  void MoveBackStriker();
  void ResetStrikerColor();
  // No side effects. The striker is still busy with a shot (moving, or on its way back).
  bool Busy() const;

  void FixedUpdate() override;

 private:
  MasterStrikeManager& manager_;
  BodyId striker_;
};

}  // namespace carrom
