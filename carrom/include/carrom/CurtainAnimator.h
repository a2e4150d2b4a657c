// The result curtain: when its closing animation ends, the result buttons appear.
#pragma once

#include "engine/runtime/Behaviour.h"

namespace carrom {

class CarromMenus;

class CurtainAnimator : public engine::Behaviour {
 public:
  explicit CurtainAnimator(CarromMenus& menus) : menus_(menus) {}
  // Starts the closing animation ("close", one second of game time).
  void Close();
  // Called when the closing animation ends.
  void CurtainClosed();
  void Awake() override;

 private:
  CarromMenus& menus_;
};

}  // namespace carrom
