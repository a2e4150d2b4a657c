// A prize wheel: segments with a label, an amount and a chance; a spin picks one by chance and
// eases out to stop with that segment under the pointer at the top.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/runtime/Behaviour.h"

namespace engine::ui {

struct WheelSegment {
  std::string label;   // shown on the wheel
  std::string amount;  // what the segment is worth, as text
  float chance = 0;    // percent; chances need not sum to 100, they are weights
};

// The node's children "seg<i>" (an image each, turned with the wheel) and "label<i>" (a text
// each, carried round at labelRadius) show segment i; both are optional.
class PrizeWheel : public Behaviour {
 public:
  using SpinEnd = std::function<void(int index, const WheelSegment& segment)>;

  std::vector<WheelSegment> segments;
  double spinSeconds = 4.5;  // game time of a spin
  int turns = 5;             // whole turns before the last one
  float labelRadius = 200;   // units from the centre

  // A fixed seed gives the same picks and stops in the same order (tests, pictures).
  void Seed(std::uint32_t seed) { random_.seed(seed); }

  // Starts a spin; false (nothing happens) while one runs or without segments. `onEnd` runs
  // once, in the frame the wheel stops.
  bool Spin(SpinEnd onEnd);
  bool spinning() const { return spinning_; }
  // The segment the running (or last) spin stops on; -1 before the first.
  int target() const { return target_; }
  // Degrees, counter-clockwise, of the wheel now.
  float angle() const { return angle_; }
  // No side effects. The segment a uniform draw u in [0, 1) picks by the chances.
  int Pick(double u) const;
  // No side effects. The segment under the pointer at the wheel's angle a.
  int SegmentAt(float a) const;

  void Awake() override;
  void Update() override;

 private:
  // Turns every segment and carries every label round to the wheel's angle.
  void Place();

  std::mt19937 random_{std::random_device{}()};
  bool spinning_ = false;
  int target_ = -1;
  float angle_ = 0, from_ = 0, to_ = 0;
  double elapsed_ = 0;
  SpinEnd onEnd_;
  std::vector<std::pair<GameObject*, GameObject*>> nodes_;  // seg<i>, label<i> (either may be null)
};

}  // namespace engine::ui
