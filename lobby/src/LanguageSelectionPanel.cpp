// The language panel.
#include "lobby/LanguageSelectionPanel.h"

#include "core/LocalizationManager.h"
#include "engine/log/DebugLog.h"
#include "lobby/LobbyData.h"
#include "lobby/MainMenuManager.h"
#include "lobby/UiBinding.h"

namespace lobby {

// Lets the player pick a language from a row of buttons and shows the current choice by swapping
// their sprites. The buttons come from the layout's children, and the selection itself lives in
// LocalizationManager, which ShowChoice reads back after each change.
void LanguageSelectionPanel::Awake() {
  auto* root = gameObject();
  if (auto* m = Menu()) m->screenObj.push_back(root);
  if (auto* buttons = root->Find("box/languageButtons"))
    for (std::size_t i = 0; i < buttons->childCount(); ++i) {
      // The node's name serves as the language key, both for SetLanguage and for the comparison in
      // ShowChoice, so renaming a button changes what it selects.
      const std::string language = buttons->GetChild(i)->name();
      OnClick(buttons, language, [this, language] {
        ButtonClick();
        SelectLanguage(language);
      });
    }
  OnClick(root, "box/ClosePanel", [this] { ClosePanel(); });
  ShowChoice();
}

void LanguageSelectionPanel::SelectLanguage(const std::string& language) {
  if (auto* l = core::LocalizationManager::Instance) l->SetLanguage(language);
  ShowChoice();
}

void LanguageSelectionPanel::ShowChoice() {
  const auto* l = core::LocalizationManager::Instance;
  auto* buttons = gameObject()->Find("box/languageButtons");
  if (l == nullptr || buttons == nullptr) return;
  for (std::size_t i = 0; i < buttons->childCount(); ++i) {
    engine::GameObject* b = buttons->GetChild(i);
    // Every button is set again, so the previous choice loses its sprite.
    if (auto* img = b->GetComponent<engine::ui::Image>()) img->sprite = b->name() == l->selectedLanguage ? def_.onSprite : def_.offSprite;
  }
}

void LanguageSelectionPanel::ClosePanel() {
  ButtonClick();
  // Taken off the list before Destroy, so screenObj keeps no pointer to a destroyed panel.
  if (auto* m = Menu()) std::erase(m->screenObj, gameObject());
  gameObject()->SetActive(false);
  engine::Destroy(gameObject());
}

}  // namespace lobby
