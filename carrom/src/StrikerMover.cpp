// Slider steps: return slide, drag with its move messages, then the mirrored remote slider.
#include "carrom/StrikerMover.h"

#include <algorithm>

#include "engine/runtime/App.h"

namespace carrom {

using engine::physics::BodyDef;
using engine::physics::CircleDef;

namespace {
// Clamping t keeps a long frame from overshooting the target.
Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
}  // namespace

StrikerMover::StrikerMover(StrikerHost& screen, SliderTrack track)
    : leftEnd(track.leftEnd), rightEnd(track.rightEnd), strikerPosition{0.0f, track.strikerY}, screen_(screen) {}

void StrikerMover::Awake() {
  const Vec2 start{(leftEnd.x + rightEnd.x) * 0.5f, leftEnd.y};
  // Return slides aim at x 0, while the handle starts at the middle of the track; the two match
  // when the ends are symmetric about zero.
  end = {0.0f, start.y};
  BodyDef bd;
  bd.isStatic = true;
  bd.position = start;
  handleBody = screen_.World().CreateBody(bd);
  CircleDef touch;
  touch.radius = 0.25f;
  touch.sensor = true;
  touch.probeOnly = true;
  handleCollider = screen_.World().AddCircle(handleBody, touch);
  // Starting both records at the handle's position means a press that does not move it sends no
  // message and plays no sound.
  beforeVector = start;
  lastMovement = start;
  gameObject()->rect.anchoredPosition = {start.x, start.y};
}

Vec2 StrikerMover::HandlePosition() const { return screen_.World().Position(handleBody); }

// Moves body and picture together; the body carries the collider that the touch probe looks for,
// so they must not drift apart.
void StrikerMover::MoveHandle(Vec2 p) {
  screen_.World().SetPosition(handleBody, p);
  gameObject()->rect.anchoredPosition = {p.x, p.y};
}

void StrikerMover::SetStriker(BodyId boundStriker, int /*strikerIndex*/) {
  // The handle's picture (LevelManager.strikers[index], entry 0 when out of range) is the renderer's.
  striker = boundStriker;
  const auto colliders = screen_.World().Colliders(boundStriker);
  scollider = screen_.Board().MainCollider(boundStriker);
  // The second collider is the striker's touch area, switched off during a slider drag; 0 means
  // there is none to switch.
  strikerCollider = colliders.size() > 1 ? colliders[1] : 0;
}

// Mirrors the sender's x for this board, so 0.8 becomes -0.8, and keeps the striker's current y.
// FixedUpdate then glides toward it.
void StrikerMover::SocketReviceStrikeMove(float posX) {
  targetPosition = {-posX, screen_.World().Position(OponStriker).y};
  receivedNewPosition = true;
}

void StrikerMover::StartReturn() {
  animateStriker = true;
  animateStrikerDuration = 0.0f;
}

void StrikerMover::FixedUpdate() {
  PhysicsWorld& world = screen_.World();
  const float dt = static_cast<float>(time().deltaTime);
  const engine::Input& input = app().input();

  // The step that passes the end duration still runs, and its clamped fraction of 1 puts the
  // handle exactly on the target before the flag clears.
  if (animateStriker && animateStrikerDuration <= animateStrikerEndDuration) {
    animateStrikerDuration += dt;
    MoveHandle(Lerp(HandlePosition(), end, animateStrikerDuration / animateStrikerEndDuration));
    if (animateStrikerDuration > animateStrikerEndDuration) animateStriker = false;
  }

  const Vec2 touch{input.worldPosition().x, input.worldPosition().y};
  if (input.PrimaryDown()) {
    isDragging = false;
    for (ColliderId hit : world.ProbePoint(touch)) {
      if (hit == handleCollider) isDragging = true;  // the object named like this handle
    }
    // With the touch area off, a finger on the slider cannot also grab the striker. Release
    // switches it on again.
    if (isDragging && strikerCollider) world.SetEnabled(strikerCollider, false);
  }

  if (input.PrimaryHeld() && isDragging && screen_.SliderFree()) {
    // The handle stops at the track ends while the finger may go on: on a track from -1.5 to 1.5,
    // a touch at x 2 gives 1.5.
    const float x = std::clamp(touch.x, leftEnd.x, rightEnd.x);
    const Vec2 handle{x, leftEnd.y};
    MoveHandle(handle);
    // Compares squared distance, so moves under about 0.00001 units send no message.
    if ((handle - beforeVector).LengthSquared() >= 1e-10f) {
      beforeVector = handle;
      screen_.SliderMoved(x);
    }
    if (striker) screen_.Place(striker, {x, strikerPosition.y});
    // The sound starts at the first real movement of a drag and is not restarted until release
    // clears the flag.
    if (!dragSoundPlaying && !(handle == lastMovement)) {
      dragSoundPlaying = true;
      screen_.PlayEffect("striker_drag");
    }
    lastMovement = handle;
  }

  if (input.PrimaryUp()) {
    isDragging = false;
    if (strikerCollider) world.SetEnabled(strikerCollider, true);
    if (dragSoundPlaying) screen_.StopSound("striker_drag");
    dragSoundPlaying = false;
  }

  if (receivedNewPosition && OponStriker) {
    const Vec2 from = world.Position(OponStriker);
    // Closes a fraction of the gap each step: with a factor of 10 and dt 0.02 that is 20 percent.
    // Such an approach only nears the target, so the test below ends it within 0.01.
    const Vec2 to = Lerp(from, targetPosition, dt * InterpolationFactor);
    screen_.Place(OponStriker, to);
    if ((to - targetPosition).Length() < 0.01f) receivedNewPosition = false;
  }
}

}  // namespace carrom
