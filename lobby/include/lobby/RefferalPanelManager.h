// The referral-code dialog of a fresh install's first lobby: the code of the friend who invited.
#pragma once

#include <string>

#include "engine/runtime/Behaviour.h"

namespace lobby {

class RefferalPanelManager : public engine::Behaviour {
 public:
  // Joins the lobby's overlay list.
  void Awake() override;
  // An empty field says so for 3 s and sends nothing; otherwise SendRefferal.
  void RefferButtonClick();
  // "Code Applied!" and the dialog goes 1.5 s later; a refusal shows the service's reason for
  // 3 s, a transfer failure "Invalid Refer Code".
  void SendRefferal(const std::string& code);
  void BackButtonClick();

 private:
  void Message(const std::string& text, bool clears);
};

}  // namespace lobby
