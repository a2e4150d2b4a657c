// An overlay laid out for the window that shows what a board screen's own nodes of the same
// paths hold: texts, pictures, fills, tints and active flags, copied every frame; its controls
// press the screen's controls of the same paths.
#pragma once

#include <string>
#include <vector>

#include "engine/runtime/App.h"
#include "engine/runtime/Behaviour.h"
#include "engine/ui/Layout.h"

namespace render {

// Put on the overlay's root. A node of the overlay whose path (below the root) names a node of
// the source root takes that node's state; other overlay nodes are decoration. The source keeps
// the game state and stays the place tests read; the overlay only shows it. A text the source
// leaves empty shows the overlay's own (a score reads "0" before the first point).
//
// Animations: when the source node has an animator, each child of the overlay node named after
// one of its states shows only while the animator is in that state (a banner for "foul"). Below
// such a state node, a node whose name starts with "grow" is stretched along x from its pivot
// by the state's progress, eased (a curtain's drapes while it closes); whole in untimed states.
class OverlayMirror : public engine::Behaviour {
 public:
  explicit OverlayMirror(std::string sourceRoot) : sourceRoot_(std::move(sourceRoot)) {}

  void Start() override;
  void Update() override;

 private:
  void Copy();
  void ShowStates(const engine::GameObject& from, engine::GameObject* node);

  std::string sourceRoot_;
  struct Shown {
    engine::GameObject* node;
    std::string path;         // below the root
    std::string placeholder;  // the overlay's own text, shown while the source's is empty
  };
  std::vector<Shown> shown_;
};

// Makes the overlay layout `layout` a root of the screen being built, showing `sourceRoot`; null
// when the layout is missing. Roots draw in creation order: make it before what must cover it.
engine::GameObject* CreateOverlay(engine::App& app, engine::ui::LayoutLibrary& layouts, std::string_view layout,
                                  std::string sourceRoot);
// The same as the first child of `parent` (drawn before the parent's other children), for an
// overlay that belongs inside another panel; null when the layout is missing.
engine::GameObject* CreateOverlayUnder(engine::GameObject& parent, engine::ui::LayoutLibrary& layouts,
                                       std::string_view layout, std::string sourceRoot);

}  // namespace render
