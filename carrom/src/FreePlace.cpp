// The search for a free place around the centre.
#include "carrom/FreePlace.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace carrom {

Vec2 NearestFreePlace(Vec2 centre, float radius, const std::vector<Vec2>& taken, float reach) {
  // A hair more than touching, so the returned piece and its neighbour do not start in contact.
  const float clear = 2.0f * radius * 1.02f;
  const auto free = [&](Vec2 p) {
    for (const Vec2& t : taken)
      if ((p - t).LengthSquared() < clear * clear) return false;
    return true;
  };
  if (free(centre)) return centre;
  // Rings a quarter of a radius apart, places on each an eighth of a radius apart: fine enough
  // that a gap between pieces is not jumped over.
  const float step = radius * 0.25f, arc = radius * 0.125f;
  for (int ring = 1; step * static_cast<float>(ring) <= reach * std::numbers::sqrt2_v<float>; ++ring) {
    const float d = step * static_cast<float>(ring);
    const int around = std::max(6, static_cast<int>(std::ceil(2.0f * std::numbers::pi_v<float> * d / arc)));
    for (int k = 0; k < around; ++k) {
      const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(k) / static_cast<float>(around);
      const Vec2 p{centre.x + d * std::cos(a), centre.y + d * std::sin(a)};
      if (std::abs(p.x - centre.x) > reach || std::abs(p.y - centre.y) > reach) continue;
      if (free(p)) return p;
    }
  }
  return centre;
}

}  // namespace carrom
