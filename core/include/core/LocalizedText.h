// A text that shows the chosen language and follows every change of it.
#pragma once

#include "core/LocalizationManager.h"
#include "engine/runtime/Behaviour.h"
#include "engine/ui/Event.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace core {

class LocalizedText : public engine::Behaviour {
 public:
  // `text` (a label) or `field` (an input's placeholder) is the element shown in the language.
  LocalizedText(engine::ui::Text* text, Translations translations) : textComponent(text), translations(std::move(translations)) {}
  LocalizedText(engine::ui::InputField* field, Translations translations) : placeholderOf(field), translations(std::move(translations)) {}

  engine::ui::Text* textComponent = nullptr;
  engine::ui::InputField* placeholderOf = nullptr;
  Translations translations;

  // Shows its text at once and subscribes to language changes.
  void Awake() override;
  void OnDestroy() override;
  // Shows the translation of the selected language. With none, or when a screen controller has
  // since written a text of its own into the element, the element keeps what it shows.
  void UpdateLocalization();

 private:
  engine::ui::Event<>::Id subscription_ = 0;
  LocalizationManager* subscribedTo_ = nullptr;
};

// Every label and input placeholder of `root` and below whose text is the English text of an
// entry of the manager's table gets a LocalizedText. No effect without a LocalizationManager.
// Main thread.
void LocalizeTexts(engine::GameObject& node);

// Writes the table's text of `key` into the label on `node` and keeps it following the language
// (a LocalizedText on the node, replaced when one is there). Without a manager or an entry it writes
// the key's English text, or the key. Main thread.
void SetLocalizedText(engine::GameObject& node, std::string_view key);

}  // namespace core
