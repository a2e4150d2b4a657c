// The coupon entry: a typed code applied to the custom amount of the add-cash screen.
#pragma once

#include <string>
#include <vector>

#include "engine/runtime/Behaviour.h"

namespace lobby {

class ApplyCouponCodePanel : public engine::Behaviour {
 public:
  static constexpr double kMessageSeconds = 3;

  void Awake() override;
  // The code against the catalogue and the amount; applied, the panel goes.
  void ApplyButtonClick();
  void BackButtonClick();

 private:
  void Message(const std::string& text, const std::vector<std::string>& figures = {});
};

}  // namespace lobby
