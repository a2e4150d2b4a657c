// The help centre: seven categories of frequent questions.
#pragma once

#include "engine/runtime/Behaviour.h"

namespace lobby {

class HelpCenterPanel : public engine::Behaviour {
 public:
  void Awake() override;
  // Opens the question list of category n (1 to 7).
  void SubButtonClick(int n);
  void BackButtonClick();
};

}  // namespace lobby
