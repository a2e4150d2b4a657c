// Anchors, pivots, scales and scroll offsets turned into pixel rectangles.
#include "render/UiLayout.h"

#include <algorithm>

#include "engine/ui/ScrollView.h"

namespace render {

namespace {

Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
Vec2 Add(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
Vec2 Sub(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }

// One Frame is what a parent works out for one child before Emit recurses. Scale multiplies and
// rotation adds on the way down, so a child never has to look back up the tree.
struct Frame {
  Vec2 pivotPx;     // the node's pivot in window pixels
  Vec2 sizeUnits;   // its rect size in its own units
  Vec2 pivot;       // its pivot fraction
  Vec2 scalePx;     // pixels per unit of its children's units
  float rotation = 0;
  bool clipped = false;
  PixelRect clip;
};

// Appends the node before its children, so the list runs in paint order with parents beneath their
// children. A skipped child takes its whole subtree with it.
void Emit(engine::GameObject& node, const Frame& f, std::vector<UiItem>& out) {
  UiItem item;
  item.node = &node;
  const Vec2 sizePx = Mul(f.sizeUnits, f.scalePx);
  item.rect = {f.pivotPx.x - f.pivot.x * sizePx.x, f.pivotPx.y - f.pivot.y * sizePx.y, sizePx.x, sizePx.y};
  item.rotation = f.rotation;
  item.clipped = f.clipped;
  item.clip = f.clip;
  item.unitsToPixels = f.scalePx.y;
  out.push_back(item);

  // A scroll view clips its content and moves it by the normalized position: (0, 1) shows
  // the content's top-left, (1, 0) its bottom-right.
  const auto* scroll = node.GetComponent<engine::ui::ScrollView>();
  for (std::size_t i = 0; i < node.childCount(); ++i) {
    engine::GameObject* child = node.GetChild(i);
    if (child == nullptr || child->destroyed() || !child->activeSelf()) continue;
    const engine::RectTransform& r = child->rect;
    const Vec2 spread = Sub(r.anchorMax, r.anchorMin);
    Frame c;
    // With anchors (0,0) to (1,1), a size of (-20,-20) in a 200 by 100 parent gives 180 by 80.
    // Equal anchors make the spread zero, and the size counts alone.
    c.sizeUnits = Add(Mul(spread, f.sizeUnits), r.size);
    const Vec2 anchor = Add(r.anchorMin, Mul(spread, r.pivot));
    // For a parent 200 wide with pivot 0.5 and a child with both anchors at 1 and position -10,
    // this gives 0.5 * 200 - 10 = 90, ten units inside the right edge.
    const Vec2 local = Add(Mul(Sub(anchor, f.pivot), f.sizeUnits), r.anchoredPosition);
    c.pivotPx = Add(f.pivotPx, Mul(f.scalePx, local));
    c.pivot = r.pivot;
    c.scalePx = Mul(f.scalePx, r.scale);
    c.rotation = f.rotation + r.rotation;
    c.clipped = f.clipped;
    c.clip = f.clip;
    if (scroll != nullptr && scroll->content == child) {
      const PixelRect view = item.rect;
      // Intersecting keeps a nested scroll view from showing anything outside the outer one.
      c.clip = f.clipped ? f.clip.Intersect(view) : view;
      c.clipped = true;
      // Content of 500 px in a 300 px view overflows by 200, so a vertical position of 0.25 lifts
      // it by 150. Content that fits has no overflow and stays put.
      const Vec2 overflow{std::max(0.0f, c.sizeUnits.x * c.scalePx.x - view.w),
                          std::max(0.0f, c.sizeUnits.y * c.scalePx.y - view.h)};
      const Vec2 pos = scroll->normalizedPosition();
      if (scroll->horizontal) c.pivotPx.x -= pos.x * overflow.x;
      if (scroll->vertical) c.pivotPx.y += (1 - pos.y) * overflow.y;
    }
    Emit(*child, c, out);
  }
}

}  // namespace

PixelRect PixelRect::Intersect(const PixelRect& o) const {
  const float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
  const float x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The smaller ratio wins, and the other axis gains units instead of bars: 1080 by 1920 in a 540 by
// 1200 window gives scale 0.5 and size 1080 by 2400.
RootFit FitRoot(Vec2 reference, int windowW, int windowH) {
  RootFit fit;
  if (reference.x <= 0 || reference.y <= 0 || windowW <= 0 || windowH <= 0) {
    fit.size = reference;
    return fit;
  }
  fit.scale = std::min(windowW / reference.x, windowH / reference.y);
  fit.size = {windowW / fit.scale, windowH / fit.scale};
  return fit;
}

void LayoutRoot(engine::GameObject& root, int windowW, int windowH, std::vector<UiItem>& out) {
  if (root.destroyed() || !root.activeSelf()) return;
  const RootFit fit = FitRoot(root.rect.size, windowW, windowH);
  Frame f;
  f.sizeUnits = fit.size;
  f.pivot = root.rect.pivot;
  f.scalePx = Mul({fit.scale, fit.scale}, root.rect.scale);
  // The root's pivot sits where it would in a window-sized rect, moved by its position.
  f.pivotPx = Add({f.pivot.x * windowW, f.pivot.y * windowH}, Mul(root.rect.anchoredPosition, {fit.scale, fit.scale}));
  f.rotation = root.rect.rotation;
  Emit(root, f, out);
}

DropdownListPlace PlaceDropdownList(const PixelRect& field, std::size_t rows, int windowH) {
  constexpr float kMargin = 8;
  const float room = std::max(1.0f, static_cast<float>(windowH) - 2 * kMargin);
  const float n = static_cast<float>(std::max<std::size_t>(rows, 1));
  // Rows shrink when they would not fit between the margins, so the clamp of the top edge below
  // cannot push the list's bottom past the lower margin.
  const float rowH = std::min(std::max(28.0f, field.h * 0.9f), room / n);
  const float total = rowH * n;
  float top = field.y;                                                  // under the field
  // Y grows upwards. With a 600 px window, a field at y 100 of height 40 and five rows, the total
  // is 180; 100 - 180 is below the margin, so the top becomes 320 and the list starts at the
  // field's upper edge, 140.
  if (top - total < kMargin) top = field.y + field.h + total;           // over it
  if (top > static_cast<float>(windowH) - kMargin) top = static_cast<float>(windowH) - kMargin;
  return {{field.x, top - total, field.w, total}, rowH};
}

}  // namespace render
