// The page panel.
#include "lobby/PagePanel.h"

#include "lobby/MainMenuManager.h"
#include "lobby/UiBinding.h"

namespace lobby {

// Wires the back button on waking, fills the title and body on request, and closes through the
// shared lobby helper.
void PagePanel::Awake() {
  OnClick(gameObject(), "BackButtonClick", [this] { BackButtonClick(); });
}

void PagePanel::SetText(const std::string& title, const std::string& text) {
  // The qualifier is needed: the member SetText hides the free function.
  lobby::SetText(gameObject(), "titleTxt", title);
  lobby::SetText(gameObject(), "box/middleTxt", text);
}

void PagePanel::BackButtonClick() {
  ButtonClick();
  CloseLobbyPanel(gameObject());
}

}  // namespace lobby
