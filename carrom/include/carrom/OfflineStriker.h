// Aiming and the shot of one striker: pull back from it, see the guide, let go to shoot.
#pragma once

#include <vector>

#include "carrom/CarromBoard.h"
#include "carrom/CarromSocketManager.h"  // Vec3
#include "carrom/StrikerHost.h"
#include "engine/ui/Node.h"
#include "engine/physics/Subscription.h"
#include "engine/runtime/Behaviour.h"

namespace carrom {

// Turns a pull on one striker into a guide and a shot, or mirrors another phone's aim and shot
// through the SetSocket methods. What it needs of the board it asks of its StrikerHost, so a
// screen with its own rules can reuse it, as MasterStrikeManager does.
class OfflineStriker : public engine::Behaviour {
 public:
  OfflineStriker(StrikerHost& screen, BodyId striker);

  bool changeSpriteAfterStart = false;
  float initialDotSize = 0.3f;
  int numberOfDots = 20;
  float dotSeparation = 1.0f;
  float dotShift = 1.0f;
  float idleTime = 7.0f;
  engine::GameObject* trajectoryDots = nullptr;
  BodyId ballRB = 0;
  Vec3 ballPos;
  Vec3 fingerPos;
  Vec3 ballFingerDiff;
  Vec2 shotForce;
  float x1 = 0.0f, y1 = 0.0f;
  // Starts at the same 7 as idleTime, but as a separate value: changing idleTime alone leaves this
  // one as it is.
  float idleTimer = 7.0f;
  bool ballIsClicked = false;
  bool ballIsClicked2 = false;
  ColliderId ballClick = 0;  // the touch area
  // Equal on both axes: scaling a pull of (1, 2) by them gives (30, 60), the same direction, while
  // unequal values would turn it.
  float shootingPowerX = 30.0f;
  float shootingPowerY = 30.0f;
  bool usingHelpGesture = false;
  bool explodeEnabled = false;
  bool grabWhileMoving = false;
  std::vector<engine::GameObject*> dots;
  engine::GameObject* arrow = nullptr;
  engine::ui::Color enabledColor = engine::ui::kWhite;
  // Green and blue are cut to 0.45 and red stays full, so a white striker tinted with it looks
  // red.
  engine::ui::Color disabledColor{1.0f, 0.45f, 0.45f, 1.0f};
  engine::ui::Color strikerInHoleColor{0.4f, 0.4f, 0.4f, 1.0f};
  bool audioEnabled = true;
  bool canStrike = true;
  bool dataSent = false;
  float beforeValue = 0.0f;

  void StrikerReset();
  void DisableBallTrigger();
  void EnableOrDisableDots(bool show);
  void ResetTrajectoryDotPositions();
  void collided(engine::GameObject* dot);
  void uncollided(engine::GameObject* dot);
  // The remote striker's aim and shot, mirrored from its messages (already in our frame).
  void SetSocketAngel(float x, float y, float z);
  void SetSocketAngelOff();
  void SetSocketForce(float x, float y, float z);
  bool DotsShowing() const;

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;

 private:
  void Aim(Vec3 pullBack, bool send);
  void PlaceDots();
  void Shoot();
  int DotIndex(const engine::GameObject* dot) const;

  // Held by reference, so the screen must outlive this behaviour.
  StrikerHost& screen_;
  // A member, so the subscription outlasts the call that makes it and goes when this object does.
  engine::physics::Subscription overlapSub_;
  bool overlapSeen_ = false;
  bool overlapping_ = false;
};

}  // namespace carrom
