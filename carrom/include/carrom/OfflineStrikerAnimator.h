// A striker's slides onto and off its base line, and the check that a shot's motion has stopped.
#pragma once

#include "carrom/CarromBoard.h"
#include "engine/runtime/Behaviour.h"

namespace carrom {

class CarromScreen;

class OfflineStrikerAnimator : public engine::Behaviour {
 public:
  OfflineStrikerAnimator(CarromScreen& screen, BodyId striker, bool masterPlayer);

  bool isMoving = false;
  Vec2 restPositionTop;
  Vec2 restPositionBottom;
  bool isMasterPlayer = false;
  bool animateStriker = false;
  float animateStrikerDuration = 0.0f;
  float animateStrikerEndDuration = 1.0f;
  bool animateStrikerOut = false;
  float animateStrikerOutDuration = 0.0f;
  float animateStrikerOutEndDuration = 1.0f;
  bool animateStrikerIn = false;
  float animateStrikerInDuration = 0.0f;
  float animateStrikerInEndDuration = 1.0f;
  Vec2 initialStrikerVelocity;

  Vec2 BaseLineCentre() const;
  void MoveStrikerIn();
  void MoveStrikerOut();
  void MoveBackStriker();
  void ResetStrikerColor();
  void EnableOrDisableCollider(bool sensor);
  void AnimateStriker();
  void SetStrikerMoving();
  void ShotTaken(Vec2 velocity);
  bool AllStoppedMoving() const;
  // AllStoppedMoving for our own shot; for the remote one, what the shooter's states tell.
  bool ShotAtRest() const;
  void RoundCompleteCall();
  void HandleRoundComplete();

  void Awake() override;
  void FixedUpdate() override;

 private:
  void Slide(bool& flag, float& elapsed, Vec2 target, float dt);
  ColliderId Circle() const;

  CarromScreen& screen_;
  BodyId striker_;
  bool soundOn_ = false;
};

}  // namespace carrom
