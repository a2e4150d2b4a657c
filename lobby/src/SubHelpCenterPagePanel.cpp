// A help answer.
#include "lobby/SubHelpCenterPagePanel.h"

#include "lobby/MainMenuManager.h"
#include "lobby/UiBinding.h"

namespace lobby {

// Shows one help question with its answer and offers the ways to contact support or go back, both
// through the menu singleton.
void SubHelpCenterPagePanel::Awake() {
  OnClick(gameObject(), "ContactSupportButtonClick", [this] { ContactSupportButtonClick(); });
  OnClick(gameObject(), "BackButtonClick", [this] { BackButtonClick(); });
}

void SubHelpCenterPagePanel::DisplayText(const std::string& title, const std::string& question,
                                         const std::string& answer) {
  SetText(gameObject(), "titleTxt", title);
  SetText(gameObject(), "questionText", question);
  // Rebuilds the answer so that every line ends in a newline: "a\nb" gains a final one, while
  // "a\n" stays the same.
  std::string lines;
  std::size_t from = 0;
  while (from <= answer.size()) {
    const std::size_t end = answer.find('\n', from);
    const std::string line = answer.substr(from, end == std::string::npos ? std::string::npos : end - from);
    // Drops the empty piece after a trailing newline; the from test still lets an empty answer
    // yield one blank line.
    if (end == std::string::npos && line.empty() && from != 0) break;
    lines += line + "\n";
    if (end == std::string::npos) break;
    from = end + 1;
  }
  SetText(gameObject(), "middleTxt", lines);
}

void SubHelpCenterPagePanel::ContactSupportButtonClick() {
  ButtonClick();
  if (auto* menu = MainMenuManager::Instance) menu->GenerateContact();
}

void SubHelpCenterPagePanel::BackButtonClick() {
  ButtonClick();
  if (auto* menu = MainMenuManager::Instance) menu->ClosePanel(gameObject());
}

}  // namespace lobby
