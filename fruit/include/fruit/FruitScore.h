// The short-lived score pop-up over a sliced fruit.
#pragma once

#include "engine/runtime/Behaviour.h"

namespace fruit {

// Rises and fades for `life` seconds of game time, then removes itself. Main thread.
class FruitScore : public engine::Behaviour {
 public:
  static constexpr float kLife = 0.7f;

  void Update() override;
  // The end of the animation: the pop-up goes.
  void CloseAnimation();

 private:
  float age_ = 0;
};

}  // namespace fruit
