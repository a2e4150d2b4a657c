// The low-balance prompt of a tournament entry: add cash, or back to the home tab.
#pragma once

#include "engine/runtime/Behaviour.h"

namespace lobby {

class LowBalanceErrorPanel : public engine::Behaviour {
 public:
  void Awake() override;
  // Both give up the room and the tournament screen first; then the add-cash tab, or home.
  void ShopButtonClick();
  void BackButtonClick();

 private:
  void Leave();
};

}  // namespace lobby
