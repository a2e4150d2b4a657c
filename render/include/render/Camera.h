// The orthographic camera of a board screen: fitted to the window's aspect, world <-> screen pixels.
#pragma once

#include "engine/runtime/Input.h"

namespace render {

using engine::Vec2;

// Screen pixels have their origin at the bottom-left, y up (the pointer input's screen space).
class OrthoCamera {
 public:
  OrthoCamera() = default;
  OrthoCamera(float halfHeight, int widthPx, int heightPx, Vec2 centre = {})
      : halfHeight_(halfHeight), width_(widthPx), height_(heightPx), centre_(centre) {}

  float halfHeight() const { return halfHeight_; }
  float aspect() const { return height_ > 0 ? static_cast<float>(width_) / height_ : 1.0f; }
  // Pixels per world unit.
  float scale() const { return height_ > 0 ? height_ / (2 * halfHeight_) : 1.0f; }
  Vec2 WorldToScreen(Vec2 w) const;
  Vec2 ScreenToWorld(Vec2 s) const;

 private:
  float halfHeight_ = 5;
  int width_ = 1;
  int height_ = 1;
  Vec2 centre_;
};

}  // namespace render
