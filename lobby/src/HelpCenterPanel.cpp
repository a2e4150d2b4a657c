// The help centre.
#include "lobby/HelpCenterPanel.h"

#include "lobby/MainMenuManager.h"
#include "lobby/UiBinding.h"

namespace lobby {

// Wires the seven numbered topic buttons and the back button to the main menu, which opens the
// sub-panel for a topic or closes this one.
void HelpCenterPanel::Awake() {
  // Copying n gives each handler its own number.
  for (int n = 1; n <= 7; ++n) OnClick(gameObject(), "SubButtonClick/" + std::to_string(n), [this, n] { SubButtonClick(n); });
  OnClick(gameObject(), "BackButtonClick", [this] { BackButtonClick(); });
}

void HelpCenterPanel::SubButtonClick(int n) {
  ButtonClick();
  if (auto* menu = MainMenuManager::Instance) menu->GenerateSubHelpCenterPanel(n);
}

void HelpCenterPanel::BackButtonClick() {
  ButtonClick();
  if (auto* menu = MainMenuManager::Instance) menu->ClosePanel(gameObject());
}

}  // namespace lobby
