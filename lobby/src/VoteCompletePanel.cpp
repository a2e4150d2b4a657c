// The thank-you panel.
#include "lobby/VoteCompletePanel.h"

#include "lobby/MainMenuManager.h"
#include "lobby/UiBinding.h"

namespace lobby {

// Thanks the player after a vote, with an optional picture set through SetImage. The first panel
// to wake holds Instance, and OnDestroy clears it just for that one.
void VoteCompletePanel::Awake() {
  if (Instance == nullptr) Instance = this;
  OnClick(gameObject(), "BackButtonClick", [this] { BackButtonClick(); });
}

void VoteCompletePanel::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

// An empty picture leaves the present one in place.
void VoteCompletePanel::SetImage(engine::SpriteRef picture) {
  if (auto* img = Part<engine::ui::Image>(gameObject(), "voteImg"); img && picture) img->sprite = std::move(picture);
}

void VoteCompletePanel::BackButtonClick() {
  ButtonClick();
  // Removed first so that screenObj does not keep a destroyed panel.
  if (auto* menu = MainMenuManager::Instance) std::erase(menu->screenObj, gameObject());
  engine::Destroy(gameObject());
}

}  // namespace lobby
