// Striker steps: touch test, rest test, aiming with its guide and messages, release and shot.
#include "carrom/OfflineStriker.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "contract/NumberText.h"
#include "engine/runtime/App.h"

namespace carrom {

namespace {
// Upper bound on guide dots: Awake creates this many, and numberOfDots is clamped to it so loops
// up to numberOfDots stay inside the dots vector.
constexpr int kMaxDots = 40;
float PlaneLength(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y); }
std::string VecText(const Vec3& v) {
  std::string s = "(";
  s += contract::FloatText(v.x);
  s += ", ";
  s += contract::FloatText(v.y);
  s += ", ";
  s += contract::FloatText(v.z);
  s += ")";
  return s;
}
}  // namespace

OfflineStriker::OfflineStriker(StrikerHost& screen, BodyId striker) : ballRB(striker), screen_(screen) {}

void OfflineStriker::Awake() {
  const auto colliders = screen_.World().Colliders(ballRB);
  // The second collider is taken as the touch area that FixedUpdate probes for a grab; 0 stands
  // for none.
  ballClick = colliders.size() > 1 ? colliders[1] : 0;
  shootingPowerX = screen_.Board().Layout().shootingPowerX;
  shootingPowerY = screen_.Board().Layout().shootingPowerY;
  audioEnabled = screen_.AudioEnabled();
  // Children: the touch area (made by the screen), the arrow, then the dot group.
  arrow = gameObject()->CreateChild("arrow");
  trajectoryDots = gameObject()->CreateChild("trajectoryDots");
  for (int i = 0; i < kMaxDots; ++i) {
    dots.push_back(trajectoryDots->CreateChild("Dot (" + std::to_string(i) + ")"));
  }
  trajectoryDots->SetActive(false);
  arrow->SetActive(false);
  // A placed striker over a piece cannot be shot.
  overlapSub_ = screen_.World().OnOverlap(ballRB, [this](const engine::physics::Touch& t) {
    // Only the main collider counts, so a piece under the larger set of colliders, such as the
    // touch area, does not block the shot. The callback just raises a flag; FixedUpdate turns it
    // into state and tint.
    if (t.selfCollider == screen_.Board().MainCollider(ballRB) && screen_.World().Tag(t.other) == "Puck") {
      overlapSeen_ = true;
    }
  });
}

void OfflineStriker::Start() { numberOfDots = std::min(numberOfDots, kMaxDots); }

// FixedUpdate uses this as the sign of a valid aim: Aim shows the group only for a long enough
// pull. The null test covers a call before Awake has created the group.
bool OfflineStriker::DotsShowing() const { return trajectoryDots && trajectoryDots->activeSelf(); }

void OfflineStriker::EnableOrDisableDots(bool show) { trajectoryDots->SetActive(show); }

void OfflineStriker::ResetTrajectoryDotPositions() {
  for (auto* d : dots) d->rect.anchoredPosition = {0, 0};
}

void OfflineStriker::StrikerReset() {
  screen_.AimOff();
  EnableOrDisableDots(false);
  arrow->SetActive(false);
  ResetTrajectoryDotPositions();
  // Ends the hold that FixedUpdate sets when it grabs a moving striker; otherwise a cancelled aim
  // would leave the body kinematic.
  if (screen_.World().IsKinematic(ballRB)) screen_.World().SetKinematic(ballRB, false);
}

// Makes the striker solid again for the shot, since the slides in OfflineStrikerAnimator turn its
// main collider into a sensor.
void OfflineStriker::DisableBallTrigger() {
  screen_.World().SetSensor(screen_.Board().MainCollider(ballRB), false);
  if (audioEnabled) screen_.PlayEffect("striker_hit");
}

int OfflineStriker::DotIndex(const engine::GameObject* dot) const {
  for (std::size_t i = 0; i < dots.size(); ++i) {
    if (dots[i] == dot) return static_cast<int>(i);
  }
  return -1;
}

// Cuts the guide beyond the touched dot, which itself stays visible: with 20 dots in use, a touch
// on dot 5 hides dots 6 to 19. An object that is not a guide dot is ignored.
void OfflineStriker::collided(engine::GameObject* dot) {
  const int k = DotIndex(dot);
  if (k < 0) return;
  for (int i = k + 1; i < numberOfDots; ++i) dots[i]->SetActive(false);
}

void OfflineStriker::uncollided(engine::GameObject* dot) {
  const int k = DotIndex(dot);
  if (k < 0) return;
  // A hidden dot nearer the striker means the guide is still cut there, so nothing may reappear
  // farther out. Dot 0 is left out of the check.
  for (int i = k - 1; i >= 1; --i) {
    if (!dots[i]->activeSelf()) return;
  }
  if (!dots[k]->activeSelf()) {
    for (int i = k; i >= 1; --i) dots[i]->SetActive(true);
  }
}

void OfflineStriker::PlaceDots() {
  const float step = static_cast<float>(engine::kFixedStep);
  for (int d = 0; d < numberOfDots; ++d) {
    // Dots lie on a straight line at the shot velocity, spaced in fixed physics steps. With
    // dotSeparation 5 and dotShift 2, dot 3 marks the position after 17 steps.
    const float t = step * (dotSeparation * static_cast<float>(d) + dotShift);
    x1 = ballPos.x + shotForce.x * t;
    y1 = ballPos.y + shotForce.y * t;
    dots[d]->rect.anchoredPosition = {x1, y1};
  }
}

// Pull-back vector to shot velocity, arrow and guide; the same for the local and the mirrored aim.
void OfflineStriker::Aim(Vec3 pullBack, bool send) {
  const float len2 = pullBack.x * pullBack.x + pullBack.y * pullBack.y + pullBack.z * pullBack.z;
  // Caps the pull at length 1.5 (2.25 is its square) while keeping its direction: a pull of (3, 0,
  // 0) has len2 9, so s is 0.5 and the result is (1.5, 0, 0).
  if (len2 > 2.25f) {
    const float s = 1.5f / std::sqrt(len2);
    pullBack = {pullBack.x * s, pullBack.y * s, pullBack.z * s};
  }
  ballFingerDiff = pullBack;
  shotForce = {pullBack.x * shootingPowerX, pullBack.y * shootingPowerY};
  const float full = std::sqrt(pullBack.x * pullBack.x + pullBack.y * pullBack.y + pullBack.z * pullBack.z);
  // The arrow grows with the pull, from 2.6 at length 0.4 to 7 at the full 1.5.
  const float arrowScale = std::min(4.0f * full + 1.0f, 7.0f);
  arrow->rect.scale = {arrowScale, arrowScale};
  const float len = PlaneLength(pullBack);
  // A pull of 0.4 or less counts as no aim. The guide is then hidden, which also makes a release
  // at that point fire nothing.
  if (len > 0.4f) {
    if (len != beforeValue) {
      beforeValue = len;
      if (send) {
        screen_.AimMoved(pullBack.x, pullBack.y, pullBack.z);
      } else {
        screen_.Log("Ball Finger Diff : " + VecText(pullBack));
      }
    }
    EnableOrDisableDots(true);
    arrow->SetActive(true);
  } else if (send) {
    StrikerReset();
  } else {
    SetSocketAngelOff();
  }
  PlaceDots();
}

// Fires with the shotForce left by the latest Aim. ShotStarting is called before any state
// changes, and ShotReleased once the striker is solid and has its velocity. dataSent stays set
// until the animator's HandleRoundComplete clears it.
void OfflineStriker::Shoot() {
  screen_.ShotStarting(ballRB);
  EnableOrDisableDots(false);
  arrow->SetActive(false);
  ResetTrajectoryDotPositions();
  DisableBallTrigger();
  screen_.World().SetVelocity(ballRB, shotForce);
  screen_.ShotReleased(ballRB, shotForce);
  dataSent = true;
  screen_.World().SetKinematic(ballRB, false);
  ballIsClicked2 = false;
}

void OfflineStriker::FixedUpdate() {
  PhysicsWorld& world = screen_.World();
  const engine::Input& input = app().input();
  const float dt = static_cast<float>(time().deltaTime);

  // Overlaps of the previous step: blocked while over a piece, free again once clear.
  if (overlapSeen_) {
    overlapping_ = true;
    canStrike = false;
    screen_.SetTint(ballRB, disabledColor);
  } else if (overlapping_) {
    overlapping_ = false;
    canStrike = true;
    screen_.SetTint(ballRB, enabledColor);
  }
  // Cleared each step so that a lasting overlap must be reported again; without this the striker
  // would stay blocked for good.
  overlapSeen_ = false;

  numberOfDots = std::min(numberOfDots, kMaxDots);

  const Vec2 touch{input.worldPosition().x, input.worldPosition().y};
  // Once grabbed, the striker stays clicked even when the finger leaves its touch area, which
  // pulling back needs. Only an ungrabbed striker is probed.
  if (ballIsClicked2) {
    ballIsClicked = true;
  } else {
    ballIsClicked = false;
    for (ColliderId hit : world.ProbePoint(touch)) ballIsClicked |= hit == ballClick;
  }

  // The limit is a squared speed, so about 0.092 units per second. Slower motion is snapped to
  // exactly zero because the still test below and the animator's AllStoppedMoving compare with
  // exact zero.
  if (world.Velocity(ballRB).LengthSquared() <= 0.0085f) {
    if (!(world.Velocity(ballRB) == Vec2{})) world.SetVelocity(ballRB, {});
    idleTimer -= dt;
  } else if (DotsShowing()) {
    EnableOrDisableDots(false);
    arrow->SetActive(false);
    ResetTrajectoryDotPositions();
  }

  const Vec2 p = world.Position(ballRB);
  ballPos = {p.x, p.y, 0.0f};

  const bool still = world.Velocity(ballRB) == Vec2{};
  // A new grab normally needs a striker at rest; grabWhileMoving lifts that rule, and the block
  // below then stops the body and holds it kinematic until a shot or a cancel.
  if (input.PrimaryHeld() && ballIsClicked && (still || grabWhileMoving) && canStrike && screen_.PlayerTurn() &&
      !screen_.IsRemoteStriker(ballRB)) {
    ballIsClicked2 = true;
    idleTimer = idleTime;
    fingerPos = {touch.x, touch.y, 0.0f};
    if (grabWhileMoving) {
      world.SetVelocity(ballRB, {});
      world.SetKinematic(ballRB, true);
    }
    // The vector runs from finger to striker, so the shot goes away from the finger: a striker at
    // (0, -1.5) with the finger at (0, -2) gives (0, 0.5).
    Aim({ballPos.x - fingerPos.x, ballPos.y - fingerPos.y, 0.0f}, true);
  }

  if (input.PrimaryUp() && ballIsClicked) {
    ballIsClicked2 = false;
    // A hidden guide means the pull was too short or the aim was cancelled, so the release ends
    // without a shot.
    if (!DotsShowing()) return;
    if (canStrike && screen_.PlayerTurn()) Shoot();
  }
}

// Turns the received pull half a circle to suit this board: (0.5, -1, 0) becomes (-0.5, 1, 0).
// Passing false keeps Aim from sending it out again.
void OfflineStriker::SetSocketAngel(float x, float y, float z) {
  screen_.Log("Receive Angel : " + VecText({x, y, z}));
  Aim({-x, -y, z}, false);
}

void OfflineStriker::SetSocketAngelOff() {
  EnableOrDisableDots(false);
  arrow->SetActive(false);
  ResetTrajectoryDotPositions();
  screen_.World().SetKinematic(ballRB, false);
}

// Ends the remote aim and makes the striker solid with the hit sound. The force is only logged
// here; no velocity is set.
void OfflineStriker::SetSocketForce(float x, float y, float z) {
  screen_.Log("Receive Force : " + VecText({x, y, z}));
  EnableOrDisableDots(false);
  arrow->SetActive(false);
  ResetTrajectoryDotPositions();
  DisableBallTrigger();
  ballIsClicked2 = false;
}

}  // namespace carrom
