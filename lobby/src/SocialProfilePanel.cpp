// The social pages.
#include "lobby/SocialProfilePanel.h"

#include "lobby/MainMenuManager.h"
#include "lobby/UiBinding.h"

namespace lobby {

// Wires four view buttons to configured pages and the back button to the menu's ClosePanel. A page
// left empty makes its button open nothing.
void SocialProfilePanel::Awake() {
  for (int n = 1; n <= 4; ++n) OnClick(gameObject(), "ViewButtonClick/" + std::to_string(n), [this, n] { ViewButtonClick(n); });
  OnClick(gameObject(), "BackButtonClick", [this] { BackButtonClick(); });
}

void SocialProfilePanel::ViewButtonClick(int n) {
  ButtonClick();
  auto* menu = MainMenuManager::Instance;
  if (n < 1 || n > 4 || menu == nullptr || menu->def().os == nullptr) return;
  // Buttons count from 1 and pages_ from 0; the check above keeps the index within 0 to 3.
  const std::string& page = pages_[static_cast<std::size_t>(n - 1)];
  if (!page.empty()) menu->def().os->OpenAddress(page);
}

void SocialProfilePanel::BackButtonClick() {
  ButtonClick();
  if (auto* menu = MainMenuManager::Instance) menu->ClosePanel(gameObject());
}

}  // namespace lobby
