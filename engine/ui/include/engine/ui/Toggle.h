// An on/off switch.
#pragma once

#include "engine/runtime/Behaviour.h"
#include "engine/ui/Event.h"

namespace engine::ui {

class Toggle : public Component {
 public:
  bool interactable = true;
  Event<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  // Changes the state; listeners run only when it changed.
  void SetIsOn(bool on) {
    if (on == isOn_) return;
    isOn_ = on;
    onValueChanged.Invoke(on);
  }
  void SetIsOnWithoutNotify(bool on) { isOn_ = on; }
  // A tap: flips the state when interactable.
  void Press() {
    if (interactable) SetIsOn(!isOn_);
  }

 private:
  bool isOn_ = false;
};

}  // namespace engine::ui
