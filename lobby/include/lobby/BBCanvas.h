// A screen layer that starts with its animator switched off.
#pragma once

#include "engine/runtime/Behaviour.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/Animator.h"

namespace lobby {

class BBCanvas : public engine::Behaviour {
 public:
  engine::ui::Animator* animator = nullptr;
  engine::GameObject* scaller = nullptr;  // the layer whose size scales the screen

  void Awake() override;
};

}  // namespace lobby
