// Striker slides (in, out, back to the base line) and the all-stopped check that settles a shot.
#include "carrom/OfflineStrikerAnimator.h"

#include <algorithm>

#include "carrom/CarromScreen.h"
#include "carrom/OfflineStriker.h"

namespace carrom {

OfflineStrikerAnimator::OfflineStrikerAnimator(CarromScreen& screen, BodyId striker, bool masterPlayer)
    : isMasterPlayer(masterPlayer), screen_(screen), striker_(striker) {}

void OfflineStrikerAnimator::Awake() {
  restPositionTop = screen_.Config().layout.restPositionTop;
  restPositionBottom = screen_.Config().layout.restPositionBottom;
}

ColliderId OfflineStrikerAnimator::Circle() const { return screen_.Board().MainCollider(striker_); }

// The two players' base lines mirror each other: with baseLineY 2, the master's centre is (0, -2)
// and the other's (0, 2).
Vec2 OfflineStrikerAnimator::BaseLineCentre() const {
  const float y = screen_.Config().layout.baseLineY;
  return {0.0f, isMasterPlayer ? -y : y};
}

void OfflineStrikerAnimator::EnableOrDisableCollider(bool sensor) { screen_.World().SetSensor(Circle(), sensor); }

// The elapsed time must restart at zero, or FixedUpdate would see a finished slide and end it at
// once. As a sensor, the striker passes over pieces without pushing them.
void OfflineStrikerAnimator::MoveStrikerIn() {
  animateStrikerInDuration = 0.0f;
  EnableOrDisableCollider(true);
  animateStrikerIn = true;
}

void OfflineStrikerAnimator::MoveStrikerOut() {
  animateStrikerOutDuration = 0.0f;
  EnableOrDisableCollider(true);
  animateStrikerOut = true;
}

void OfflineStrikerAnimator::MoveBackStriker() {
  screen_.SetTint(striker_, engine::ui::kWhite);
  if (auto* obj = gameObject()) obj->rect.scale = {0.4f, 0.4f};
  // Leftover shot velocity is removed so that physics does not add to the slide's own placement.
  screen_.World().SetVelocity(striker_, {});
  EnableOrDisableCollider(true);
  animateStrikerDuration = 0.0f;
  animateStriker = true;
}

void OfflineStrikerAnimator::ResetStrikerColor() {
  screen_.World().SetFrozen(striker_, false);
  screen_.SetTint(striker_, engine::ui::kWhite);
  gameObject()->rect.scale = {0.4f, 0.4f};
}

void OfflineStrikerAnimator::AnimateStriker() { MoveBackStriker(); }
void OfflineStrikerAnimator::SetStrikerMoving() { isMoving = true; }
void OfflineStrikerAnimator::ShotTaken(Vec2 velocity) { initialStrikerVelocity = velocity; }

// Eases rather than moving evenly, because each step starts from the current position and covers a
// growing share of what remains. At elapsed 0.5 it covers half the remaining gap; from 1.0 on it
// lands exactly on the target.
void OfflineStrikerAnimator::Slide(bool& flag, float& elapsed, Vec2 target, float dt) {
  if (!flag) return;
  elapsed += dt;
  const Vec2 from = screen_.World().Position(striker_);
  screen_.Place(striker_, from + (target - from) * std::clamp(elapsed / 1.0f, 0.0f, 1.0f));
}

// Needs exact zero speeds; OfflineStriker::FixedUpdate snaps the striker's slow drift to zero for
// this. The opponent's striker also counts as moving while startMovement is set, even if its speed
// is zero.
bool OfflineStrikerAnimator::AllStoppedMoving() const {
  PhysicsWorld& world = screen_.World();
  for (const Puck& p : screen_.Manager().pucks) {
    if (world.Speed(p.gameObject) != 0.0f) return false;
  }
  if (world.Speed(striker_) != 0.0f) return false;
  return !(striker_ == screen_.opponentStriker && screen_.Manager().startMovement);
}

// For the opponent's striker the local result is only an input, and the manager decides.
bool OfflineStrikerAnimator::ShotAtRest() const {
  // The remote shot: the shooter's board says when it stopped, not the copies here.
  if (striker_ == screen_.opponentStriker) return screen_.Manager().RemoteShotAtRest(AllStoppedMoving());
  return AllStoppedMoving();
}

void OfflineStrikerAnimator::RoundCompleteCall() { screen_.Manager().RoundComplete(); }

void OfflineStrikerAnimator::HandleRoundComplete() {
  OfflineGameManager& gm = screen_.Manager();
  gm.pucksInMovement = false;
  // Undoes the flag set by OfflineStriker::Shoot, ready for the next shot.
  if (screen_.myStriker) screen_.myStriker->dataSent = false;
  ResetStrikerColor();
  MoveStrikerOut();
  screen_.Log("called in round complete Handle");
  gm.RoundComplete();
}

void OfflineStrikerAnimator::FixedUpdate() {
  const float dt = static_cast<float>(time().deltaTime);
  OfflineGameManager& gm = screen_.Manager();
  PhysicsWorld& world = screen_.World();

  // The finish tests come before the slides and use the time added in earlier steps, so a finished
  // slide makes no further move. The turn opens only once the striker is back.
  if (animateStriker && animateStrikerDuration > animateStrikerEndDuration) {
    animateStriker = false;
    world.SetEnabled(Circle(), true);
    gm.isPlayerTurn = true;
  }
  if (animateStrikerOut && animateStrikerOutDuration > animateStrikerOutEndDuration) {
    animateStrikerOut = false;
    // Also drops a pending return slide, which would otherwise pull the striker back to the base
    // line after it has left.
    animateStriker = false;
    world.SetEnabled(Circle(), true);
  }
  if (animateStrikerIn && animateStrikerInDuration > animateStrikerInEndDuration) {
    animateStrikerIn = false;
    gm.isPlayerTurn = true;
  }
  Slide(animateStriker, animateStrikerDuration, BaseLineCentre(), dt);
  Slide(animateStrikerOut, animateStrikerOutDuration, isMasterPlayer ? restPositionBottom : restPositionTop, dt);
  Slide(animateStrikerIn, animateStrikerInDuration, BaseLineCentre(), dt);

  if (isMoving && ShotAtRest()) {
    // Cleared before scheduling, so one shot queues only one round completion during the delay.
    isMoving = false;
    gm.pucksInMovement = false;
    // A disabled collider at rest marks a pocketed striker. That case waits two seconds instead of
    // one and goes through HandleRoundComplete, which restores the striker's look and slides it
    // out before completing the round.
    if (world.IsEnabled(Circle())) {
      screen_.Log("Valid pocket");
      EnableOrDisableCollider(true);
      screen_.Log("Calling round complete");
      Invoke("RoundCompleteCall", 1.0, [this] { RoundCompleteCall(); });
    } else {
      screen_.Log("Ball stopped inside hole");
      screen_.Log("Calling round complete pocket");
      Invoke("HandleRoundComplete", 2.0, [this] { HandleRoundComplete(); });
    }
  }

  // The flag makes the stop call happen once per sound, not on every step at rest.
  if (soundOn_ && world.Speed(striker_) == 0.0f) {
    screen_.StopSound("striker_move");
    soundOn_ = false;
  }
}

}  // namespace carrom
