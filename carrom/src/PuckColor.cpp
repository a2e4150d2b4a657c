// Names of the colour tags, as the layout file and the log write them.
#include "carrom/PuckColor.h"

namespace carrom {

std::string_view ColorName(Color c) {
  switch (c) {
    case Color::BLACK: return "BLACK";
    case Color::WHITE: return "WHITE";
    case Color::RED: return "RED";
    case Color::STRIKER_COLOR: return "STRIKER_COLOR";
  }
  return "";
}

std::optional<Color> ColorFromName(std::string_view name) {
  for (Color c : {Color::BLACK, Color::WHITE, Color::RED, Color::STRIKER_COLOR}) {
    if (ColorName(c) == name) return c;
  }
  return std::nullopt;
}

}  // namespace carrom
