// Copies a board screen's interface state into its window overlay.
#include "render/OverlayMirror.h"

#include <functional>

#include "engine/runtime/App.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace render {

void OverlayMirror::Start() {
  std::function<void(engine::GameObject*, const std::string&)> walk = [&](engine::GameObject* n, const std::string& at) {
    for (std::size_t i = 0; i < n->childCount(); ++i) {
      engine::GameObject* child = n->GetChild(i);
      const std::string path = at.empty() ? child->name() : at + "/" + child->name();
      const auto* t = child->GetComponent<engine::ui::Text>();
      shown_.push_back({child, path, t ? t->text : std::string()});
      walk(child, path);
    }
  };
  walk(gameObject(), "");
  // A tap on an overlay control presses the control it shows, if that one can be pressed now.
  for (auto& [node, path, placeholder] : shown_)
    if (auto* b = node->GetComponent<engine::ui::Button>())
      b->onClick.AddListener([this, path = path] {
        const engine::GameObject* source = app().FindRoot(sourceRoot_);
        const engine::GameObject* from = source && !source->destroyed() ? source->Find(path) : nullptr;
        if (auto* target = from ? from->GetComponent<engine::ui::Button>() : nullptr) target->Press();
      });
  Copy();
}

void OverlayMirror::Update() { Copy(); }

void OverlayMirror::Copy() {
  // Looked up each frame: the source goes with its screen, possibly before the overlay.
  const engine::GameObject* source = app().FindRoot(sourceRoot_);
  if (source == nullptr || source->destroyed()) return;
  for (auto& [node, path, placeholder] : shown_) {
    const engine::GameObject* from = source->Find(path);
    if (from == nullptr) continue;
    if (node->activeSelf() != from->activeSelf()) node->SetActive(from->activeSelf());
    if (auto* b = node->GetComponent<engine::ui::Button>())
      if (const auto* fb = from->GetComponent<engine::ui::Button>()) b->interactable = fb->interactable;
    if (auto* t = node->GetComponent<engine::ui::Text>())
      if (const auto* ft = from->GetComponent<engine::ui::Text>()) t->text = ft->text.empty() ? placeholder : ft->text;
    if (auto* i = node->GetComponent<engine::ui::Image>())
      if (const auto* fi = from->GetComponent<engine::ui::Image>()) {
        if (fi->sprite) i->sprite = fi->sprite;  // a downloaded picture replaces the drawn placeholder
        i->tint = fi->tint;
        i->fillAmount = fi->fillAmount;
      }
  }
}

engine::GameObject* CreateOverlay(engine::App& app, engine::ui::LayoutLibrary& layouts, std::string_view layout,
                                  std::string sourceRoot) {
  engine::GameObject* root = layouts.InstantiateRoot(app, layout);
  if (root != nullptr) root->AddComponent<OverlayMirror>(std::move(sourceRoot));
  return root;
}

}  // namespace render
