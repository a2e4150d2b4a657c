// Where a node sits: its rect size and its pivot position relative to parent and root.
#pragma once

#include "engine/ui/Node.h"

namespace engine::ui {

// Size of the node's rect: anchors spread over the parent's size plus `rect.size`
// (for equal anchors, just `rect.size`). A root's size is its own.
Vec2 RectSize(const Node& node);
// The pivot's position relative to the parent's pivot, in parent units.
Vec2 LocalPosition(const Node& node);
// The pivot's position in the root's space (parents' scales applied).
Vec2 WorldPosition(const Node& node);
// Moves the node (through anchoredPosition) so that WorldPosition reads `world`.
void SetWorldPosition(Node& node, Vec2 world);
// Product of the scales of the node and its ancestors.
Vec2 WorldScale(const Node& node);

}  // namespace engine::ui
