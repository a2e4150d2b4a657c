// The prompt in front of the withdraw panel: complete the profile, or the KYC, first.
#pragma once

#include "engine/runtime/Behaviour.h"

namespace lobby {

class WithdrawError : public engine::Behaviour {
 public:
  // 0 keeps the template's own text (its button then opens the profile page).
  int message = 0;

  void Awake() override;
  // 1 profile, 2 KYC: the text and the button's caption.
  void ShowMessage(int number);
  // Leaves the stack, then the KYC panel (message 2) or the profile page; the prompt goes.
  void BackButtonClick();
};

}  // namespace lobby
