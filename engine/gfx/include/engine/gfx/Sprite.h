// A decoded picture: what image slots show and what the renderer uploads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct Sprite {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
  float pivotX = 0.5f;             // pivot in the picture's own unit square
  float pivotY = 0.5f;
  std::string name;                // asset name or source address, for logs and tests
};

using SpriteRef = std::shared_ptr<const Sprite>;

}  // namespace engine
