// A pressable control.
#pragma once

#include "engine/runtime/Behaviour.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/Event.h"

namespace engine::ui {

class Button : public Component {
 public:
  bool interactable = true;
  Event<> onClick;

  // Whether a tap would reach it now: interactable, active in the hierarchy, not destroyed.
  bool CanPress() const {
    return interactable && !destroyed() && gameObject() != nullptr && gameObject()->activeInHierarchy() &&
           !gameObject()->destroyed();
  }
  // Runs the click listeners as a tap does; returns false (and runs nothing) when it
  // cannot be pressed. Main thread.
  bool Press() {
    if (!CanPress()) return false;
    onClick.Invoke();
    return true;
  }
};

}  // namespace engine::ui
