// Profile folders under the XDG data home.
#include "engine/store/ProfilePaths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "engine/store/SqlitePreferenceStore.h"

namespace engine {
namespace {

// Turns a profile name into a store in steps, each built on the one before: name check, data
// folder, file path, open store. A failed step passes on an empty path, which OpenProfileStore
// turns into nullptr. The home folder matters only without a usable XDG_DATA_HOME; it comes from
// HOME, or from the user database when that is unset or empty.
std::filesystem::path HomeDir() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* result = nullptr;
  // A user without an entry can give 0 with a null result, so both are checked.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result &&
      result->pw_dir && *result->pw_dir) {
    return result->pw_dir;
  }
  return {};
}

std::filesystem::path DataHome() {
  // A relative XDG_DATA_HOME is invalid by the XDG rules and is ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && xdg[0] == '/') return xdg;
  std::filesystem::path home = HomeDir();
  if (home.empty()) return {};
  return home / ".local" / "share";
}

}  // namespace

bool IsValidProfileName(std::string_view profile) {
  // Refusing a leading dot also rules out "." and "..", which would lead out of the profile's own
  // folder.
  if (profile.empty() || profile.size() > 64 || profile.front() == '.') return false;
  for (char c : profile) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_' || c == '.';
    if (!ok) return false;
  }
  return true;
}

std::filesystem::path ProfileDataDir(std::string_view profile) {
  if (!IsValidProfileName(profile)) return {};
  std::filesystem::path base = DataHome();
  // Going on with an empty base would give a path relative to the working directory.
  if (base.empty()) return {};
  return base / "vantrelo" / std::string(profile);
}

std::filesystem::path PreferenceFilePath(std::string_view profile) {
  std::filesystem::path dir = ProfileDataDir(profile);
  if (dir.empty()) return {};
  return dir / "prefs.sqlite";
}

std::unique_ptr<PreferenceStore> OpenProfileStore(std::string_view profile) {
  std::filesystem::path file = PreferenceFilePath(profile);
  if (file.empty()) return nullptr;
  return std::make_unique<SqlitePreferenceStore>(std::move(file));
}

}  // namespace engine
