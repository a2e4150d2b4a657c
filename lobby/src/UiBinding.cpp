// Screen wiring helpers.
#include "lobby/UiBinding.h"

#include "core/SoundManager.h"

namespace lobby {

bool OnClick(const engine::GameObject* root, std::string_view path, std::function<void()> fn) {
  auto* button = Part<engine::ui::Button>(root, path);
  if (button == nullptr) return false;
  button->onClick.RemoveAllListeners();
  (void)button->onClick.AddListener(std::move(fn));
  return true;
}

void SetText(const engine::GameObject* root, std::string_view path, const std::string& text) {
  if (auto* t = Part<engine::ui::Text>(root, path)) t->text = text;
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
