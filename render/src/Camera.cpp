// Camera fitting and the world/screen conversions of board screens.
#include "render/Camera.h"

#include <cmath>

namespace render {

Vec2 OrthoCamera::WorldToScreen(Vec2 w) const {
  const float k = scale();
  return {width_ / 2.0f + (w.x - centre_.x) * k, height_ / 2.0f + (w.y - centre_.y) * k};
}

Vec2 OrthoCamera::ScreenToWorld(Vec2 s) const {
  const float k = scale();
  return {centre_.x + (s.x - width_ / 2.0f) / k, centre_.y + (s.y - height_ / 2.0f) / k};
}

}  // namespace render
