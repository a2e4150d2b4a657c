// Where a profile's data lives on a desktop: $XDG_DATA_HOME/vantrelo/<profile>/.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "engine/store/PreferenceStore.h"

namespace engine {

// No side effects. 1 to 64 of letters, digits, '-', '_' and '.', not starting with '.':
// a profile name becomes a folder name, so nothing else may pass.
bool IsValidProfileName(std::string_view profile);

// No side effects. $XDG_DATA_HOME/vantrelo/<profile> (an unset or relative XDG_DATA_HOME
// means ~/.local/share); empty for an invalid name or when no home folder is known.
std::filesystem::path ProfileDataDir(std::string_view profile);

// No side effects. ProfileDataDir(profile)/prefs.sqlite, or empty as ProfileDataDir.
std::filesystem::path PreferenceFilePath(std::string_view profile);

// Opens (creating as needed) the profile's SQLite store; nullptr for an invalid name or no home.
std::unique_ptr<PreferenceStore> OpenProfileStore(std::string_view profile);

}  // namespace engine
