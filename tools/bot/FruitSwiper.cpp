// Choosing a fruit, leading it and the three pointer events of a swipe.
#include "FruitSwiper.h"

#include <cmath>

namespace bot {

namespace {

using fruit::Vec2;

// Where an item will be `t` seconds on, under gravity.
Vec2 Ahead(const fruit::FruitPlay& play, const fruit::FruitItem& item, float t, float gravity) {
  // Constant-acceleration step: over 0.04 s at gravity 9 the fall beyond straight-line motion is
  // 0.5 * 9 * 0.0016 = 0.0072.
  const Vec2 p = play.Position(item), v = play.Velocity(item);
  return {p.x + v.x * t, p.y + v.y * t - 0.5f * gravity * t * t};
}

// Distance from p to the segment a-b: p is projected on the line and t clamped to 0..1, so beyond
// an end the nearer endpoint counts. A zero-length segment measures to a.
float Distance(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  const float len2 = ab.LengthSquared();
  float t = len2 > 0 ? ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2 : 0.0f;
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return (p - (a + ab * t)).Length();
}

}  // namespace

void FruitSwiper::Reset() {
  phase_ = Phase::Idle;
  restUntil_ = 0;
  // Ids kept from an earlier match would make Step pass over fruits that reuse them. The random
  // sequence runs on.
  decided_.clear();
}

void FruitSwiper::Feed(engine::App& app, engine::PointerPhase phase, Vec2 field) {
  const Vec2 s = fruit::FruitGameManager::FieldToScreen(field, app.screen().width, app.screen().height);
  app.input().Feed({phase, {s.x, s.y}, engine::PointerSpace::Screen});
}

// Feeds at most one pointer event per call, so a stroke takes three calls: Down at its start, Move
// to to_, then Up there, followed by a random rest.
void FruitSwiper::Step(engine::App& app, const fruit::FruitGameManager& match) {
  if (match.flag != 0) {
    // A stroke cut short by the flag still gets its Up, so the pointer is not left pressed.
    if (phase_ != Phase::Idle) Feed(app, engine::PointerPhase::Up, to_);
    phase_ = Phase::Idle;
    return;
  }
  switch (phase_) {
    case Phase::Down:
      Feed(app, engine::PointerPhase::Move, to_);
      phase_ = Phase::Across;
      return;
    case Phase::Across:
      Feed(app, engine::PointerPhase::Up, to_);
      phase_ = Phase::Idle;
      restUntil_ = app.time().time + std::uniform_real_distribution<double>(0.12, 0.35)(random_);
      return;
    case Phase::Idle:
      break;
  }
  if (app.time().time < restUntil_) return;
  const fruit::FruitPlay& play = match.play();
  constexpr float kGravity = 9.0f;
  // The stroke crosses the fruit where it will be two frames on: down now, across next.
  constexpr float kLead = 2 * 0.02f;
  for (const fruit::FruitItem& item : play.items()) {
    if (item.sliced || item.kind == fruit::FruitKind::Bomb || decided_.count(item.id)) continue;
    const Vec2 at = Ahead(play, item, kLead, kGravity);
    // Tested before the id is recorded, so a fruit still out of range is looked at again on later
    // calls.
    if (at.y < -6.5f || at.y > 6.0f || std::abs(at.x) > 4.0f) continue;
    // Recorded before the draw, so each fruit gets one chance; one let go or too near a bomb is
    // not retried.
    decided_.insert(item.id);
    if (std::uniform_real_distribution<double>(0, 1)(random_) < skipChance) continue;
    const Vec2 from{at.x - 0.8f, at.y - 0.3f}, to{at.x + 0.8f, at.y + 0.3f};
    bool bombNear = false;
    for (const fruit::FruitItem& other : play.items())
      if (other.kind == fruit::FruitKind::Bomb && !other.sliced &&
          Distance(Ahead(play, other, kLead, kGravity), from, to) < other.radius + 0.5f)
        bombNear = true;
    if (bombNear) continue;
    Feed(app, engine::PointerPhase::Down, from);
    to_ = to;
    phase_ = Phase::Down;
    return;
  }
}

}  // namespace bot
