// A game's name and its icon, for the lobby's recent-games row.
#pragma once

#include <string>

#include "engine/gfx/Sprite.h"

namespace core {

struct RecentManage {
  std::string gameName;
  engine::SpriteRef gameSprite;
};

}  // namespace core
