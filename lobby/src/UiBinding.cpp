// Screen wiring helpers.
#include "lobby/UiBinding.h"

#include "core/LocalizedText.h"
#include "core/SoundManager.h"

namespace lobby {

bool OnClick(const engine::GameObject* root, std::string_view path, std::function<void()> fn) {
  auto* button = Part<engine::ui::Button>(root, path);
  if (button == nullptr) return false;
  button->onClick.RemoveAllListeners();
  (void)button->onClick.AddListener(std::move(fn));
  return true;
}

void SetText(const engine::GameObject* root, std::string_view path, const std::string& text) { SetText(root, path, text, {}); }

void SetText(const engine::GameObject* root, std::string_view path, const std::string& pattern,
             const std::vector<std::string>& figures) {
  auto* t = Part<engine::ui::Text>(root, path);
  if (t == nullptr) return;
  t->text = figures.empty() ? pattern : core::FillIn(pattern, figures);
  // A message of the text table shows in the player's language and follows a change of it;
  // anything else (a name, a figure, the service's own words, a cleared line) shows as
  // written, and a language change later leaves it so.
  engine::GameObject* node = t->gameObject();
  const core::LocalizationManager* m = core::LocalizationManager::Instance;
  const core::Translations* entry = m != nullptr && !pattern.empty() ? m->table().FindByEnglish(pattern) : nullptr;
  auto* follower = node->GetComponent<core::LocalizedText>();
  if (entry == nullptr) {
    if (follower != nullptr) follower->translations.clear();
    return;
  }
  core::Translations filled = figures.empty() ? *entry : core::FillIn(*entry, figures);
  if (follower == nullptr) {
    node->AddComponent<core::LocalizedText>(t, std::move(filled))->UpdateLocalization();
    return;
  }
  follower->textComponent = t;
  follower->placeholderOf = nullptr;
  follower->translations = std::move(filled);
  follower->UpdateLocalization();
}

std::string GetText(const engine::GameObject* root, std::string_view path) {
  auto* t = Part<engine::ui::Text>(root, path);
  return t ? t->text : std::string();
}

void SetActive(const engine::GameObject* root, std::string_view path, bool active) {
  if (root == nullptr) return;
  if (auto* node = root->Find(path)) node->SetActive(active);
}

void ButtonClick() {
  if (core::SoundManager::Instance) core::SoundManager::Instance->ButtonClick();
}

}  // namespace lobby
