// A scrolling window onto a content node.
#pragma once

#include "engine/runtime/Behaviour.h"
#include "engine/runtime/GameObject.h"

namespace engine::ui {

class ScrollView : public Component {
 public:
  GameObject* content = nullptr;  // the node whose children scroll
  bool vertical = true;
  bool horizontal = false;

  // 0..1 on each axis; (0, 1) is the top-left, where a list starts.
  Vec2 normalizedPosition() const { return position_; }
  void SetNormalizedPosition(Vec2 p) { position_ = {Clamp(p.x), Clamp(p.y)}; }
  float verticalNormalizedPosition() const { return position_.y; }
  void SetVerticalNormalizedPosition(float y) { position_.y = Clamp(y); }
  float horizontalNormalizedPosition() const { return position_.x; }
  void SetHorizontalNormalizedPosition(float x) { position_.x = Clamp(x); }

 private:
  static float Clamp(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
  Vec2 position_{0, 1};
};

}  // namespace engine::ui
