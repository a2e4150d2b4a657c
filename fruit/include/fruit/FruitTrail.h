// One stretch of the blade's trail behind a swipe: a thin light stroke that fades fast.
#pragma once

#include "engine/runtime/Behaviour.h"

namespace fruit {

// Fades for `kLife` seconds of game time, then removes itself. Main thread.
class FruitTrail : public engine::Behaviour {
 public:
  static constexpr float kLife = 0.18f;

  void Update() override;

 private:
  float age_ = 0;
};

}  // namespace fruit
