// A help answer, with a way on to the contact panel.
#pragma once

#include <string>

#include "engine/runtime/Behaviour.h"

namespace lobby {

class SubHelpCenterPagePanel : public engine::Behaviour {
 public:
  void Awake() override;
  // Title and question as given; the answer line by line, every line kept.
  void DisplayText(const std::string& title, const std::string& question, const std::string& answer);
  void ContactSupportButtonClick();
  void BackButtonClick();
};

}  // namespace lobby
