// Placement of an object inside its parent: enough for a 2D renderer and for tweens.
#pragma once

#include "engine/runtime/Input.h"

namespace engine {

// Anchors and pivot are fractions of the parent's rect (0,0 bottom-left, 1,1 top-right).
// With both anchors equal the rect has `size`; `anchoredPosition` moves the pivot from
// the anchor point. World objects (board pieces) use anchoredPosition as their position.
struct RectTransform {
  Vec2 anchoredPosition;
  Vec2 size{100, 100};
  Vec2 scale{1, 1};
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  float rotation = 0;  // degrees, counter-clockwise
};

}  // namespace engine
