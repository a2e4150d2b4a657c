// A float RGBA canvas with anti-aliased shapes given as signed distances, for the picture generator.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace artgen {

// Draws pictures by combining distance functions with colour functions on a grid of float pixels.
// A shape gives the signed distance at a point and a paint gives the colour there; Canvas::Fill
// samples both at each pixel and blends the result over what is already there, so the order of the
// fills matters. Shapes and paints are closures that hold their own copies, so they can be nested
// and kept. Bytes turns the finished canvas into 8-bit data.
struct RGBA {
  float r = 0, g = 0, b = 0, a = 1;
};

// "#RRGGBB" or "#RRGGBBAA"; our own palette only, so no error handling beyond a black default.
inline RGBA Hex(const char* s, float alpha = 1) {
  // Setting bit 0x20 lowers the case, so 'F' and 'f' both give 15.
  auto nib = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  auto byte = [&](int i) { return (nib(s[1 + i]) * 16 + nib(s[2 + i])) / 255.0f; };
  RGBA c{byte(0), byte(2), byte(4), alpha};
  // Nine characters are the hash and eight digits. The written alpha is multiplied by the
  // argument: "#FFFFFF80" with 0.5 gives about 0.25.
  if (std::char_traits<char>::length(s) >= 9) c.a = byte(6) * alpha;
  return c;
}

inline RGBA Mix(RGBA a, RGBA b, float t) {
  // Clamping lets gradients pass positions outside their range and get the end colours there.
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// Factors above 1 brighten, with each channel capped at 1; alpha is left alone.
inline RGBA Shade(RGBA c, float f) { return {std::min(1.0f, c.r * f), std::min(1.0f, c.g * f), std::min(1.0f, c.b * f), c.a}; }
inline RGBA WithAlpha(RGBA c, float a) { return {c.r, c.g, c.b, a}; }

// Deterministic value noise, so every run writes the same pictures.
inline float Hash(int x, int y, int seed) {
  // Unsigned arithmetic makes negative coordinates and overflow wrap in a defined way.
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  // Only 24 bits are kept, which a float holds exactly, so the result runs from 0 to 1 inclusive.
  return static_cast<float>((h ^ (h >> 16)) & 0xffffff) / 16777215.0f;
}
inline float Noise(float x, float y, int seed) {
  // Rounding down, not towards zero, keeps the cells even across the origin: -0.5 falls in cell -1
  // with fraction 0.5.
  int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
  float fx = x - xi, fy = y - yi;
  // This curve is flat at 0 and 1, so neighbouring cells meet without a visible crease.
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  float a = Hash(xi, yi, seed), b = Hash(xi + 1, yi, seed), c = Hash(xi, yi + 1, seed), d = Hash(xi + 1, yi + 1, seed);
  // Blends the four corner values; with both fractions at 1 the terms cancel down to d.
  return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

// Signed distances in pixels: negative inside.
using Sdf = std::function<float(float x, float y)>;
using Paint = std::function<RGBA(float x, float y)>;

inline Sdf Circle(float cx, float cy, float r) {
  return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}
inline Sdf Ring(float cx, float cy, float r, float halfWidth) {
  // Measured from the centre line: radius 10 and half width 2 cover distances 8 to 12.
  return [=](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - r) - halfWidth; };
}
inline Sdf RoundBox(float x0, float y0, float x1, float y1, float radius) {
  // The half sizes are those of an inner box shrunk by the radius, which is taken off the distance
  // again at the end. For a 20 by 10 box with radius 2, hx is 8 and hy is 3, and a point in the
  // middle of the right side gets 2 + 0 - 2 = 0.
  float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
  return [=](float x, float y) {
    float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
  };
}
inline Sdf Segment(float ax, float ay, float bx, float by, float halfWidth) {
  return [=](float x, float y) {
    float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    // The clamp keeps the nearest point between the ends, which rounds the caps. The two ends must
    // differ, as the squared length is the divisor.
    float h = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(px - dx * h, py - dy * h) - halfWidth;
  };
}
// Any simple polygon, points in order.
inline Sdf Polygon(std::vector<std::pair<float, float>> pts) {
  return [pts = std::move(pts)](float x, float y) {
    float d = 1e30f, s = 1;
    for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
      float ex = pts[j].first - pts[i].first, ey = pts[j].second - pts[i].second;
      float wx = x - pts[i].first, wy = y - pts[i].second;
      float h = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
      // The nearest edge sets the size of the distance; the crossing test below sets only its
      // sign.
      d = std::min(d, std::hypot(wx - ex * h, wy - ey * h));
      bool c1 = y >= pts[i].second, c2 = y < pts[j].second, c3 = ex * wy > ey * wx;
      // Each edge crossed by a sideways ray from the point flips the sign, so an odd number of
      // crossings means inside.
      if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * d;
  };
}
// Arc of a circle between two angles (radians, counter-clockwise from +x with y down flipped).
inline Sdf Arc(float cx, float cy, float r, float from, float to, float halfWidth) {
  return [=](float x, float y) {
    float a = std::atan2(cy - y, x - cx);
    auto inside = [&](float ang) {
      // Adding four full turns keeps the value positive for fmod, so angles are measured onward
      // from `from`. An arc from 5.5 to 0.5 spans about 1.28, and angle 0 lies about 0.78 into it.
      float t = std::fmod(ang - from + 8 * 3.14159265f, 2 * 3.14159265f);
      return t <= std::fmod(to - from + 8 * 3.14159265f, 2 * 3.14159265f);
    };
    if (inside(a)) return std::fabs(std::hypot(x - cx, y - cy) - r) - halfWidth;
    // Beyond the arc's span the nearer end point counts, which gives round caps.
    float e1 = std::hypot(x - (cx + r * std::cos(from)), y - (cy - r * std::sin(from)));
    float e2 = std::hypot(x - (cx + r * std::cos(to)), y - (cy - r * std::sin(to)));
    return std::min(e1, e2) - halfWidth;
  };
}
inline Sdf Union(Sdf a, Sdf b) {
  return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}
inline Sdf Subtract(Sdf a, Sdf b) {
  // Negating b swaps its inside and outside, so the larger value is negative only within a and
  // outside b.
  return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}
inline Sdf Intersect(Sdf a, Sdf b) {
  return [=](float x, float y) { return std::max(a(x, y), b(x, y)); };
}

inline Paint Solid(RGBA c) {
  return [=](float, float) { return c; };
}
inline Paint Vertical(RGBA top, RGBA bottom, float y0, float y1) {
  return [=](float, float y) { return Mix(top, bottom, (y - y0) / (y1 - y0)); };
}
inline Paint Radial(RGBA inner, RGBA outer, float cx, float cy, float r) {
  return [=](float x, float y) { return Mix(inner, outer, std::hypot(x - cx, y - cy) / r); };
}

class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w) * h, RGBA{0, 0, 0, 0}) {}
  int width() const { return w_; }
  int height() const { return h_; }

  // Source-over blend of `paint` where `shape` covers, with a one-pixel soft edge
  // (`soft` widens it for glows and shadows).
  void Fill(const Sdf& shape, const Paint& paint, float soft = 1.0f) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        float fx = x + 0.5f, fy = y + 0.5f;
        // Coverage is one half on the outline. With `soft` at 8 it fades from full at 4 pixels
        // inside to nothing at 4 pixels outside.
        float cover = std::clamp(0.5f - shape(fx, fy) / soft, 0.0f, 1.0f);
        if (cover <= 0) continue;
        Blend(px_[static_cast<std::size_t>(y) * w_ + x], paint(fx, fy), cover);
      }
  }
  void Fill(const Sdf& shape, RGBA c, float soft = 1.0f) { Fill(shape, Solid(c), soft); }

  // Unchecked, so x and y must lie within the width and height.
  RGBA& at(int x, int y) { return px_[static_cast<std::size_t>(y) * w_ + x]; }

  // Straight-alpha 8-bit RGBA, rows top to bottom.
  std::vector<std::uint8_t> Bytes() const {
    std::vector<std::uint8_t> out(px_.size() * 4);
    auto q = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    for (std::size_t i = 0; i < px_.size(); ++i) {
      out[i * 4 + 0] = q(px_[i].r);
      out[i * 4 + 1] = q(px_[i].g);
      out[i * 4 + 2] = q(px_[i].b);
      out[i * 4 + 3] = q(px_[i].a);
    }
    return out;
  }

 private:
  static void Blend(RGBA& d, RGBA s, float cover) {
    float sa = s.a * cover;
    float oa = sa + d.a * (1 - sa);
    // Nothing visible remains, and dividing by this alpha would fail.
    if (oa <= 0) {
      d = {0, 0, 0, 0};
      return;
    }
    // Colours are stored unmultiplied, so the weighted sum is divided by the new alpha. Opaque red
    // at half coverage on an empty pixel gives 1 * 0.5 / 0.5 = 1, full red at alpha 0.5, with no
    // dark fringe.
    d.r = (s.r * sa + d.r * d.a * (1 - sa)) / oa;
    d.g = (s.g * sa + d.g * d.a * (1 - sa)) / oa;
    d.b = (s.b * sa + d.b * d.a * (1 - sa)) / oa;
    d.a = oa;
  }

  int w_, h_;
  std::vector<RGBA> px_;
};

}  // namespace artgen
