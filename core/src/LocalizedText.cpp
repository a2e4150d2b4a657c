// Texts that follow the interface language.
#include "core/LocalizedText.h"

#include "core/PrefKeys.h"
#include "engine/runtime/GameObject.h"

namespace core {

namespace {

std::string* ShownText(LocalizedText& t) {
  if (t.textComponent != nullptr) return &t.textComponent->text;
  if (t.placeholderOf != nullptr) return &t.placeholderOf->placeholder;
  return nullptr;
}

bool IsOneOf(const Translations& list, const std::string& text) {
  for (const Translation& t : list)
    if (t.translatedText == text) return true;
  return false;
}

}  // namespace

void LocalizedText::Awake() {
  UpdateLocalization();
  if (LocalizationManager* m = LocalizationManager::Instance) {
    subscribedTo_ = m;
    subscription_ = m->OnLanguageChanged.AddListener(Bind([this] { UpdateLocalization(); }));
  }
}

void LocalizedText::OnDestroy() {
  // The manager may have gone first when the program ends.
  if (subscribedTo_ != nullptr && subscribedTo_ == LocalizationManager::Instance)
    subscribedTo_->OnLanguageChanged.RemoveListener(subscription_);
  subscribedTo_ = nullptr;
}

void LocalizedText::UpdateLocalization() {
  std::string* shown = ShownText(*this);
  const LocalizationManager* m = LocalizationManager::Instance;
  if (shown == nullptr || translations.empty() || m == nullptr) return;
  // A label a controller has since filled with a text of its own (a name, a figure, a message)
  // is not ours any more.
  if (!shown->empty() && !IsOneOf(translations, *shown)) return;
  for (const Translation& t : translations) {
    if (t.language == m->selectedLanguage) {
      *shown = t.translatedText;
      return;
    }
  }
}

void LocalizeTexts(engine::GameObject& node) {
  const LocalizationManager* m = LocalizationManager::Instance;
  if (m == nullptr) return;
  if (node.GetComponent<LocalizedText>() == nullptr) {
    // A hidden text wakes only when first shown: it gets the language now as well.
    if (auto* t = node.GetComponent<engine::ui::Text>(); t && !t->text.empty()) {
      if (const Translations* entry = m->table().FindByEnglish(t->text))
        node.AddComponent<LocalizedText>(t, *entry)->UpdateLocalization();
    } else if (auto* f = node.GetComponent<engine::ui::InputField>(); f && !f->placeholder.empty()) {
      if (const Translations* entry = m->table().FindByEnglish(f->placeholder))
        node.AddComponent<LocalizedText>(f, *entry)->UpdateLocalization();
    }
  }
  for (std::size_t i = 0; i < node.childCount(); ++i) LocalizeTexts(*node.GetChild(i));
}

void SetLocalizedText(engine::GameObject& node, std::string_view key) {
  auto* t = node.GetComponent<engine::ui::Text>();
  if (t == nullptr) return;
  const LocalizationManager* m = LocalizationManager::Instance;
  const Translations* entry = m ? m->table().Find(key) : nullptr;
  t->text = m ? m->Text(key) : std::string(key);
  if (entry == nullptr) return;
  if (auto* l = node.GetComponent<LocalizedText>()) {
    l->textComponent = t;
    l->placeholderOf = nullptr;
    l->translations = *entry;
    l->UpdateLocalization();
  } else {
    node.AddComponent<LocalizedText>(t, *entry);
  }
}

}  // namespace core
