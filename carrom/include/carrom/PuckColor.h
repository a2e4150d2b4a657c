// The colour tag of every piece and striker.
#pragma once

#include <optional>
#include <string_view>

namespace carrom {

struct PuckColor {
  enum Color { BLACK = 0, WHITE = 1, RED = 2, STRIKER_COLOR = 3 };
};
using Color = PuckColor::Color;

std::string_view ColorName(Color c);
std::optional<Color> ColorFromName(std::string_view name);

}  // namespace carrom
