// Pictures from files into sprites (SDL2_image), and the asset resolver layouts use for "sprite" names.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "engine/gfx/Sprite.h"

namespace render {

// Decodes a PNG (or any format SDL2_image reads) into RGBA; null when it cannot be read.
// Any thread; needs no window.
engine::SpriteRef LoadSprite(const std::filesystem::path& file);

// Finds pictures under the assets folder by name: "icons/home" (a path below images/, no
// extension), "Avatar/avatar_03" (a path below the assets folder) or a bare file name
// ("studio_logo", "coin_red"). Each picture is decoded once and shared.
class AssetSprites {
 public:
  explicit AssetSprites(std::filesystem::path assetDir);
  // Null for an unknown name. Main thread.
  engine::SpriteRef Get(std::string_view name);

 private:
  std::filesystem::path dir_;
  std::map<std::string, std::filesystem::path, std::less<>> byName_;
  std::map<std::string, engine::SpriteRef, std::less<>> loaded_;
};

}  // namespace render
