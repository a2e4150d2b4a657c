// A titled page of text over the lobby (About Us, Fair Play).
#pragma once

#include <string>

#include "engine/runtime/Behaviour.h"

namespace lobby {

class PagePanel : public engine::Behaviour {
 public:
  void Awake() override;
  // Shows the title and the text.
  void SetText(const std::string& title, const std::string& text);
  // Leaves the overlay list, refreshes the lobby header and goes.
  void BackButtonClick();
};

}  // namespace lobby
