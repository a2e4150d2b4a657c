// A colour multiplier for a piece's or striker's picture (the renderer applies it).
#pragma once

namespace carrom {

struct Tint {
  float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
  friend bool operator==(const Tint&, const Tint&) = default;
};

inline constexpr Tint kWhite{};

}  // namespace carrom
