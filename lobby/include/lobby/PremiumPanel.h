// The premium screen: the 28-day and 365-day plans and their purchase.
#pragma once

#include "engine/runtime/Behaviour.h"

namespace lobby {

class PremiumPanel : public engine::Behaviour {
 public:
  void Awake() override;
  // 1 the 28-day plan, 2 the 365-day plan.
  void TopButtonClick(int plan);
  // 1 buys "month", 2 "year" (as the add-cash panel's buttons 5 and 6), then the screen goes.
  void BottomButtonClick(int plan);
  void VideoButtonClick();
  void BackButtonClick();
};

}  // namespace lobby
