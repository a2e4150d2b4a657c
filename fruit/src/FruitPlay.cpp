// Throws, flight under gravity, slicing, chains and bombs.
#include "fruit/FruitPlay.h"

#include <algorithm>
#include <cmath>

namespace fruit {

namespace {

constexpr float kHalfW = kFieldWidth / 2;
constexpr float kHalfH = kFieldHeight / 2;

// Distance from p to the segment a-b.
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  const float len2 = ab.LengthSquared();
  float t = len2 > 0 ? ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2 : 0.0f;
  t = std::clamp(t, 0.0f, 1.0f);
  return (p - (a + ab * t)).Length();
}

}  // namespace

FruitPlay::FruitPlay(const FruitPlayDef& def)
    : def_(def), random_(def.seed), world_(engine::physics::WorldDef{{0, -def.gravity}, 8, 3, false}) {}

float FruitPlay::RadiusOf(FruitKind kind) {
  switch (kind) {
    case FruitKind::Melon: return 0.62f;
    case FruitKind::Orange: return 0.48f;
    case FruitKind::Apple: return 0.45f;
    case FruitKind::Lemon: return 0.40f;
    case FruitKind::Plum: return 0.34f;
    case FruitKind::Bomb: return 0.42f;
  }
  return 0.45f;
}

void FruitPlay::PlanWave() {
  // Waves grow from one or two fruits to five and come closer together as the match goes on;
  // bombs join from the third wave, at most one a wave. Only the wave count and the random
  // source decide a wave, so every phone of a room throws the same ones whatever its player does.
  const int wave = waves_++;
  const int most = std::min(2 + wave / 3, 5);
  const int count = random_.Range(1, most);
  const int bombAt = wave >= 2 && random_.Range(0, 99) < 30 ? random_.Range(0, count - 1) : -1;
  for (int i = 0; i < count; ++i) {
    FruitLaunch l;
    l.at = nextWaveAt_ + 0.15 * i;
    l.kind = i == bombAt ? FruitKind::Bomb : static_cast<FruitKind>(random_.Range(0, kFruitKinds - 2));
    l.x = random_.Between(-kHalfW + 1.0f, kHalfW - 1.0f);
    // Up to a height between half and nine tenths of the field; the top of the arc lies halfway
    // between where it starts and where it comes down, and both are on the field.
    const float rise = random_.Between(0.5f, 0.9f) * kFieldHeight;
    l.vy = std::sqrt(2 * def_.gravity * rise);
    const float edge = kHalfW - 0.7f;
    const float apexX = random_.Between((l.x - edge) / 2, (l.x + edge) / 2);
    l.vx = (apexX - l.x) * def_.gravity / l.vy;
    l.spin = random_.Between(-4.0f, 4.0f);
    planned_.push_back(l);
  }
  nextWaveAt_ += std::max(0.8, 1.7 - 0.04 * wave) + random_.Between(0.0f, 0.4f);
}

void FruitPlay::Throw(const FruitLaunch& l) {
  FruitItem item;
  item.id = ++thrown_;
  item.kind = l.kind;
  item.radius = RadiusOf(l.kind);
  engine::physics::BodyDef body;
  body.position = {l.x, -kHalfH - item.radius};
  body.velocity = {l.vx, l.vy};
  body.angularVelocity = l.spin;
  body.allowSleep = false;
  item.body = world_.CreateBody(body);
  // Items pass through each other; the shape gives the body the mass gravity pulls on.
  engine::physics::CircleDef shape;
  shape.radius = item.radius;
  shape.probeOnly = true;
  world_.AddCircle(item.body, shape);
  items_.push_back(item);
  launched_.push_back(l);
}

void FruitPlay::Step(float dt) {
  if (dt <= 0) return;
  time_ += dt;
  while (nextWaveAt_ <= time_ + 0.5) PlanWave();
  while (!planned_.empty() && planned_.front().at <= time_) {
    Throw(planned_.front());
    planned_.erase(planned_.begin());
  }
  world_.Step(dt);
  // Gone below the field on the way down, or a sliced one shown long enough.
  std::erase_if(items_, [&](const FruitItem& it) {
    const Vec2 p = world_.Position(it.body);
    const bool fallen = p.y < -kHalfH - 2 * it.radius && world_.Velocity(it.body).y < 0;
    const bool done = it.sliced && time_ - it.slicedAt > 0.6;
    if (fallen || done) world_.DestroyBody(it.body);
    return fallen || done;
  });
}

int FruitPlay::Swipe(Vec2 from, Vec2 to) {
  if ((to - from).Length() < 0.05f) return 0;  // a tap is no swipe
  const int before = score_;
  for (FruitItem& it : items_) {
    if (it.sliced) continue;
    const Vec2 p = world_.Position(it.body);
    if (SegmentDistance(p, from, to) > it.radius) continue;
    it.sliced = true;
    it.slicedAt = time_;
    FruitSlice s{it.id, it.kind, p, 0, 0};
    if (it.kind == FruitKind::Bomb) {
      s.points = -std::min(def_.bombPenalty, score_);
      chain_ = 0;
    } else {
      chain_ = time_ - lastFruitSliceAt_ <= def_.comboWindow ? chain_ + 1 : 1;
      lastFruitSliceAt_ = time_;
      s.combo = chain_;
      s.points = std::min(chain_, def_.comboCap);
    }
    score_ += s.points;
    if (onSlice) onSlice(s);
  }
  return score_ - before;
}

}  // namespace fruit
