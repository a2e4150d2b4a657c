// The service's pages on four social networks, opened in the system browser.
#pragma once

#include <array>
#include <string>

#include "engine/runtime/Behaviour.h"

namespace lobby {

class SocialProfilePanel : public engine::Behaviour {
 public:
  // Facebook, Instagram, Twitter, Telegram: addresses of the build's settings.
  explicit SocialProfilePanel(std::array<std::string, 4> pages) : pages_(std::move(pages)) {}

  void Awake() override;
  // n 1 to 4 opens its page; other values do nothing.
  void ViewButtonClick(int n);
  void BackButtonClick();

 private:
  std::array<std::string, 4> pages_;
};

}  // namespace lobby
