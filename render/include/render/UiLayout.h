// Where every active node of the UI tree lands in window pixels, computed without touching the tree.
#pragma once

#include <vector>

#include "engine/runtime/App.h"
#include "engine/runtime/GameObject.h"

namespace render {

using engine::Vec2;

// A rectangle in window pixels, origin at the bottom-left, y up (the pointer's screen space).
struct PixelRect {
  float x = 0, y = 0, w = 0, h = 0;
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  PixelRect Intersect(const PixelRect& o) const;
};

// One node to draw, in drawing order (parents before children, siblings in order).
struct UiItem {
  engine::GameObject* node = nullptr;
  PixelRect rect;          // the node's rect after every scale
  float rotation = 0;      // degrees, counter-clockwise, summed down the tree
  bool clipped = false;    // inside a scroll view: draw only within `clip`
  PixelRect clip;
  float unitsToPixels = 1; // pixels per layout unit at this node (vertical), for font sizes
};

// Fits a root of reference size (its rect.size) into a window: the smaller ratio wins and the
// root grows on the other axis to fill the window, so edge-anchored parts reach the window's
// edges at any aspect (9:16, 9:18, 9:20) and nothing is cut off.
struct RootFit {
  float scale = 1;   // pixels per layout unit
  Vec2 size;         // the root's effective size in layout units
};
RootFit FitRoot(Vec2 reference, int windowW, int windowH);

// Appends the active nodes below (and including) `root` to `out`, placed in a window of that size.
// Main thread, between frames; reads the tree only.
void LayoutRoot(engine::GameObject& root, int windowW, int windowH, std::vector<UiItem>& out);

// Where the open list of a drop-down is drawn: under the field when it fits, else over it, else
// against the window's top; its rows shrink so that a long list (the states) fits in the window.
struct DropdownListPlace {
  PixelRect box;    // the whole list; row i (from 0) is the i-th from the box's top
  float rowH = 0;
};
// No side effects.
DropdownListPlace PlaceDropdownList(const PixelRect& field, std::size_t rows, int windowH);

}  // namespace render
