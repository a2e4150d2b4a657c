// Rect arithmetic in the anchor/pivot model (rotation is left to the renderer).
#include "engine/ui/Geometry.h"

namespace engine::ui {

namespace {
Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
Vec2 Add(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
Vec2 Sub(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
// A parent scaled to 0 would otherwise give infinite or NaN positions.
float SafeDiv(float a, float b) { return b == 0 ? 0 : a / b; }
}  // namespace

// Spread anchors stretch with the parent: anchors 0 to 1 and size -20 in a parent 100 wide give
// 80.
Vec2 RectSize(const Node& node) {
  const Node* parent = node.parent();
  if (parent == nullptr) return node.rect.size;
  const Vec2 spread = Sub(node.rect.anchorMax, node.rect.anchorMin);
  return Add(Mul(spread, RectSize(*parent)), node.rect.size);
}

// Runs from the parent's pivot to this node's pivot, before the parent's scale. With parent width
// 100 and pivot 0.5, both anchors at 1 and anchoredPosition -10, x is 0.5 * 100 - 10 = 40.
Vec2 LocalPosition(const Node& node) {
  const Node* parent = node.parent();
  if (parent == nullptr) return node.rect.anchoredPosition;
  const RectTransform& r = node.rect;
  const Vec2 anchor = Add(r.anchorMin, Mul(Sub(r.anchorMax, r.anchorMin), r.pivot));
  return Add(Mul(Sub(anchor, parent->rect.pivot), RectSize(*parent)), r.anchoredPosition);
}

Vec2 WorldScale(const Node& node) {
  Vec2 s = node.rect.scale;
  for (const Node* p = node.parent(); p != nullptr; p = p->parent()) s = Mul(s, p->rect.scale);
  return s;
}

Vec2 WorldPosition(const Node& node) {
  const Node* parent = node.parent();
  if (parent == nullptr) return node.rect.anchoredPosition;
  return Add(WorldPosition(*parent), Mul(WorldScale(*parent), LocalPosition(node)));
}

void SetWorldPosition(Node& node, Vec2 world) {
  const Node* parent = node.parent();
  if (parent == nullptr) {
    node.rect.anchoredPosition = world;
    return;
  }
  const Vec2 offset = Sub(world, WorldPosition(*parent));
  const Vec2 scale = WorldScale(*parent);
  const Vec2 local{SafeDiv(offset.x, scale.x), SafeDiv(offset.y, scale.y)};
  // Adding only the difference leaves the anchors' share untouched. On an axis with scale 0, local
  // is 0 and the node lands on the parent's pivot.
  node.rect.anchoredPosition = Add(node.rect.anchoredPosition, Sub(local, LocalPosition(node)));
}

}  // namespace engine::ui
