// Build-time content DataManager holds: help-centre questions, page texts, game icons.
#pragma once

#include <filesystem>

#include "core/DataManager.h"

namespace core {

// Reads assetDir/texts/help.json (sections by their titles) and assetDir/texts/pages.json
// ("aboutUs", "fairPlay") into dm. A missing or broken file leaves the fields as they
// are and is logged; a wrong member type is skipped.
void LoadHelpAndPages(DataManager& dm, const std::filesystem::path& assetDir);

// recentManages := the lobby's games with their tiles from assetDir/images/tiles; a tile
// that cannot be read gives the game without an icon.
void LoadGameIcons(DataManager& dm, const std::filesystem::path& assetDir);

}  // namespace core
