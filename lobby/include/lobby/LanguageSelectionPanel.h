// The language panel: one button per language, named after it, the chosen one lit.
#pragma once

#include <string>

#include "engine/gfx/Sprite.h"
#include "engine/runtime/Behaviour.h"

namespace lobby {

struct LanguageSelectionDef {
  engine::SpriteRef onSprite, offSprite;
};

class LanguageSelectionPanel : public engine::Behaviour {
 public:
  explicit LanguageSelectionPanel(LanguageSelectionDef def) : def_(std::move(def)) {}

  // Joins screenObj and lights the chosen language's button.
  void Awake() override;
  // Chooses the language (a name outside the list is refused with a warning) and lights its button.
  void SelectLanguage(const std::string& language);
  // Click; leaves screenObj; the panel goes.
  void ClosePanel();

 private:
  void ShowChoice();
  LanguageSelectionDef def_;
};

}  // namespace lobby
