// The player's support tickets with their status; a ticket opens its conversation.
#pragma once

#include <nlohmann/json.hpp>

#include "engine/runtime/Behaviour.h"
#include "engine/ui/Layout.h"

namespace lobby {

class TicketListPanel : public engine::Behaviour {
 public:
  explicit TicketListPanel(engine::ui::LayoutLibrary* layouts) : layouts_(layouts) {}

  void Awake() override;
  void GetTickets();
  // The rows of a ticket answer.
  void Fill(const nlohmann::json& answer);
  void StatusButtonClick(const nlohmann::json& ticket);
  void BackButtonClick();

 private:
  engine::ui::LayoutLibrary* layouts_;
};

// No side effects. text without double quotes, its first letter upper-cased.
std::string StatusText(const std::string& status);

}  // namespace lobby
