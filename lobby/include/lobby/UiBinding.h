// Finding a screen's parts by name and wiring its buttons, as the lobby's controllers do.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace lobby {

// No side effects. The component on the node at `path` below root, or null.
template <typename T>
T* Part(const engine::GameObject* root, std::string_view path) {
  if (root == nullptr) return nullptr;
  engine::GameObject* node = path.empty() ? const_cast<engine::GameObject*>(root) : root->Find(path);
  return node ? node->GetComponent<T>() : nullptr;
}

// Replaces the click listeners of the button at `path` with fn; false when there is none.
bool OnClick(const engine::GameObject* root, std::string_view path, std::function<void()> fn);

// Sets the text of the Text at `path` (nothing when missing).
void SetText(const engine::GameObject* root, std::string_view path, const std::string& text);
// The same for a message built with figures: `pattern` is the English text with slots ("{0}",
// "{1}") for the figures. The label shows it filled in, in the chosen language when the text
// table has the pattern, and follows a change of language.
void SetText(const engine::GameObject* root, std::string_view path, const std::string& pattern,
             const std::vector<std::string>& figures);
// No side effects. The text of the Text at `path`, empty when missing.
std::string GetText(const engine::GameObject* root, std::string_view path);
// Shows or hides the node at `path` (nothing when missing).
void SetActive(const engine::GameObject* root, std::string_view path, bool active);

// The click sound of every control, when the sound player exists.
void ButtonClick();

}  // namespace lobby
