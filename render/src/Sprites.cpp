// Picture decoding and the by-name index of the asset pictures.
#include "render/Sprites.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace render {

namespace fs = std::filesystem;

// Decodes picture files into sprites of RGBA rows without gaps and serves the asset pictures by
// name. The AssetSprites constructor indexes paths without decoding; Get loads a picture at its
// first request and keeps the result. A file that cannot be read or converted gives null.
engine::SpriteRef LoadSprite(const fs::path& file) {
  SDL_Surface* raw = IMG_Load(file.string().c_str());
  if (raw == nullptr) return nullptr;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  if (s == nullptr) return nullptr;
  auto sprite = std::make_shared<engine::Sprite>();
  sprite->width = s->w;
  sprite->height = s->h;
  sprite->name = file.string();
  sprite->rgba.resize(static_cast<std::size_t>(s->w) * s->h * 4);
  SDL_LockSurface(s);
  // Surface rows may be padded, so pitch can exceed width * 4; copying row by row drops the
  // padding.
  for (int y = 0; y < s->h; ++y)
    std::memcpy(sprite->rgba.data() + static_cast<std::size_t>(y) * s->w * 4,
                static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::size_t>(y) * s->pitch,
                static_cast<std::size_t>(s->w) * 4);
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  return sprite;
}

AssetSprites::AssetSprites(fs::path assetDir) : dir_(std::move(assetDir)) {
  std::error_code ec;
  for (const char* sub : {"images", "Avatar"}) {
    const fs::path base = dir_ / sub;
    // A missing folder sets ec and ends the loop instead of throwing.
    for (auto it = fs::recursive_directory_iterator(base, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (!it->is_regular_file() || it->path().extension() != ".png") continue;
      fs::path rel = fs::relative(it->path(), base).replace_extension();
      // "images/panels/panel.png" answers to "panels/panel", "images/panels/panel" and "panel". As
      // images is walked first, it wins a name that Avatar shares.
      byName_.emplace(rel.generic_string(), it->path());
      byName_.emplace((fs::path(sub) / rel).generic_string(), it->path());
      byName_.emplace(it->path().stem().string(), it->path());  // first one wins
    }
  }
}

engine::SpriteRef AssetSprites::Get(std::string_view name) {
  if (auto it = loaded_.find(name); it != loaded_.end()) return it->second;
  auto found = byName_.find(name);
  if (found == byName_.end()) return nullptr;
  auto sprite = LoadSprite(found->second);
  if (sprite) {
    // Named by its place below images/ ("panels/panel"), whatever name asked for it.
    auto named = std::make_shared<engine::Sprite>(std::move(*std::const_pointer_cast<engine::Sprite>(sprite)));
    fs::path rel = fs::relative(found->second, dir_ / "images").replace_extension();
    // A picture outside images/ comes out as "../Avatar/x", so it is named from the asset folder
    // instead: "Avatar/x".
    named->name = rel.generic_string().rfind("..", 0) == 0 ? fs::relative(found->second, dir_).replace_extension().generic_string()
                                                          : rel.generic_string();
    sprite = named;
  }
  // Null is kept too, so a broken file is not decoded again. The key is the requested name, so two
  // names for one file give two sprites.
  loaded_.emplace(std::string(name), sprite);
  return sprite;
}

}  // namespace render
