// Copies a board screen's interface state into its window overlay.
#include "render/OverlayMirror.h"

#include <functional>

#include "engine/runtime/App.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Tween.h"

namespace render {

// Keeps one tree of interface nodes looking like another that lives under its own root, matching
// the two by slash-joined name paths. Start records its descendants once, wires their buttons and
// copies at once; Update repeats the copy. State flows from the source to the overlay, presses the
// other way. The two create functions build the nodes first and attach the component after, and
// nodes added after Start has walked the tree are not mirrored.
void OverlayMirror::Start() {
  std::function<void(engine::GameObject*, const std::string&)> walk = [&](engine::GameObject* n, const std::string& at) {
    for (std::size_t i = 0; i < n->childCount(); ++i) {
      engine::GameObject* child = n->GetChild(i);
      const std::string path = at.empty() ? child->name() : at + "/" + child->name();
      const auto* t = child->GetComponent<engine::ui::Text>();
      // The layout's own text is kept as the fallback for a source text that is empty.
      shown_.push_back({child, path, t ? t->text : std::string()});
      walk(child, path);
    }
  };
  walk(gameObject(), "");
  // A tap on an overlay control presses the control it shows, if that one can be pressed now.
  for (auto& [node, path, placeholder] : shown_)
    if (auto* b = node->GetComponent<engine::ui::Button>())
      b->onClick.AddListener([this, path = path] {
        // Looked up at the tap through the path captured by value, so no pointer to a source
        // button is held while its screen may go.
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
  // Without a source the overlay keeps what it last showed.
  if (source == nullptr || source->destroyed()) return;
  for (auto& [node, path, placeholder] : shown_) {
    const engine::GameObject* from = source->Find(path);
    // A node without a counterpart keeps its own state, so a layout may hold extra decoration.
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
    // Parents precede children in shown_, so a state child that the source also has gets its
    // active flag from the source later in this loop.
    if (from->GetComponent<engine::ui::Animator>()) ShowStates(*from, node);
  }
}

// Direct children named after an animator state stand for that state: the current one is shown and
// the others hidden. Children with other names are left alone.
void OverlayMirror::ShowStates(const engine::GameObject& from, engine::GameObject* node) {
  const auto& animator = *from.GetComponent<engine::ui::Animator>();
  for (std::size_t i = 0; i < node->childCount(); ++i) {
    engine::GameObject* state = node->GetChild(i);
    if (!animator.HasState(state->name())) continue;
    const bool current = animator.IsInState(state->name());
    if (state->activeSelf() != current) state->SetActive(current);
    if (!current) continue;
    // OutQuad moves fast first: half way through the state the width is already at 0.75.
    const float progress = engine::ui::Evaluate(engine::ui::Ease::OutQuad, static_cast<float>(animator.normalizedTime()));
    std::function<void(engine::GameObject*)> grow = [&](engine::GameObject* n) {
      for (std::size_t k = 0; k < n->childCount(); ++k) {
        engine::GameObject* c = n->GetChild(k);
        if (c->name().rfind("grow", 0) == 0) c->rect.scale.x = progress;
        grow(c);
      }
    };
    grow(state);
  }
}

engine::GameObject* CreateOverlay(engine::App& app, engine::ui::LayoutLibrary& layouts, std::string_view layout,
                                  std::string sourceRoot) {
  engine::GameObject* root = layouts.InstantiateRoot(app, layout);
  if (root != nullptr) root->AddComponent<OverlayMirror>(std::move(sourceRoot));
  return root;
}

// A layout that cannot be instantiated gives null, and no mirror is attached.
engine::GameObject* CreateOverlayUnder(engine::GameObject& parent, engine::ui::LayoutLibrary& layouts,
                                       std::string_view layout, std::string sourceRoot) {
  engine::GameObject* node = layouts.Instantiate(layout, &parent);
  if (node == nullptr) return nullptr;
  node->SetAsFirstSibling();
  node->AddComponent<OverlayMirror>(std::move(sourceRoot));
  return node;
}

}  // namespace render
