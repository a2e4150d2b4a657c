// The fruit play: fruits and bombs thrown up from the bottom of a portrait field fall back under
// gravity; a swipe across one slices it. Knows nothing of screens or rooms.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/physics/PhysicsWorld.h"
#include "fruit/FruitRandom.h"

namespace fruit {

using Vec2 = engine::physics::Vec2;

enum class FruitKind : std::uint8_t { Apple, Orange, Melon, Lemon, Plum, Bomb };
inline constexpr int kFruitKinds = 6;

// The field: metres, origin at its centre, y up.
inline constexpr float kFieldWidth = 9.0f;
inline constexpr float kFieldHeight = 16.0f;

// One throw of the sequence: when, what, from where and how fast. Equal seeds give equal throws.
struct FruitLaunch {
  double at = 0;  // seconds of play
  FruitKind kind = FruitKind::Apple;
  float x = 0, vx = 0, vy = 0, spin = 0;
  friend bool operator==(const FruitLaunch&, const FruitLaunch&) = default;
};

// A thrown item while it is on the field.
struct FruitItem {
  int id = 0;  // counts throws from 1
  FruitKind kind = FruitKind::Apple;
  float radius = 0;
  engine::physics::BodyId body = 0;
  bool sliced = false;
  double slicedAt = 0;
};

struct FruitSlice {
  int id = 0;
  FruitKind kind = FruitKind::Apple;
  Vec2 position;
  int points = 0;  // what it changed the score by (negative for a bomb)
  int combo = 0;   // 1 for a lone fruit, n for the n-th fruit of a quick chain, 0 for a bomb
};

struct FruitPlayDef {
  std::uint64_t seed = 0;
  float gravity = 9.0f;        // metres per s², down
  int bombPenalty = 5;         // a sliced bomb costs this much, never below 0
  double comboWindow = 0.35;   // a fruit sliced this soon after the last one continues the chain
  int comboCap = 5;            // the most one fruit of a chain is worth
};

// Main thread. Step and Swipe may be called in any order between steps.
class FruitPlay {
 public:
  explicit FruitPlay(const FruitPlayDef& def = {});

  // Advances the play by dt seconds: due throws enter, items fly, fallen ones leave.
  void Step(float dt);
  // A pointer moved from `from` to `to` (field metres) while pressed: every unsliced item the
  // segment touches is sliced. Returns the change of the score.
  int Swipe(Vec2 from, Vec2 to);

  int score() const { return score_; }
  double time() const { return time_; }
  // Every throw so far, in order (the sequence both phones share).
  const std::vector<FruitLaunch>& launched() const { return launched_; }
  const std::vector<FruitItem>& items() const { return items_; }
  Vec2 Position(const FruitItem& item) const { return world_.Position(item.body); }
  float Angle(const FruitItem& item) const { return world_.Angle(item.body); }
  Vec2 Velocity(const FruitItem& item) const { return world_.Velocity(item.body); }

  // Called for each slice, after the score changed.
  std::function<void(const FruitSlice&)> onSlice;

  static float RadiusOf(FruitKind kind);

 private:
  void PlanWave();
  void Throw(const FruitLaunch& launch);

  FruitPlayDef def_;
  FruitRandom random_;
  engine::physics::PhysicsWorld world_;
  double time_ = 0;
  double nextWaveAt_ = 0.8;  // a moment to find the field first
  int waves_ = 0;
  std::vector<FruitLaunch> planned_;  // thrown when their time comes, in order
  std::vector<FruitLaunch> launched_;
  std::vector<FruitItem> items_;
  int thrown_ = 0;
  int score_ = 0;
  int chain_ = 0;
  double lastFruitSliceAt_ = -1e9;
};

}  // namespace fruit
