// Reading screenshots back: colours at points, and how much of a rect is not background.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/gfx/Sprite.h"

namespace testsupport {

struct Pixel {
  int r = 0, g = 0, b = 0;
};

// (x, y) in window pixels with y up, as the pointer and the camera count them.
inline Pixel At(const engine::Sprite& s, float x, float y) {
  const int px = std::clamp(static_cast<int>(x), 0, s.width - 1);
  const int py = std::clamp(s.height - 1 - static_cast<int>(y), 0, s.height - 1);
  const std::uint8_t* p = s.rgba.data() + (static_cast<std::size_t>(py) * s.width + px) * 4;
  return {p[0], p[1], p[2]};
}

inline int Distance(Pixel a, Pixel b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

inline std::string Show(Pixel p) {
  return "(" + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + ")";
}

// Pixels inside the rect (y up) that differ from `background` by more than `tolerance`.
inline int CountDifferent(const engine::Sprite& s, float x, float y, float w, float h, Pixel background,
                          int tolerance = 60) {
  int n = 0;
  for (int yy = static_cast<int>(y); yy < static_cast<int>(y + h); ++yy)
    for (int xx = static_cast<int>(x); xx < static_cast<int>(x + w); ++xx)
      if (Distance(At(s, static_cast<float>(xx), static_cast<float>(yy)), background) > tolerance) ++n;
  return n;
}

}  // namespace testsupport
