// The generated display name of a player who has no first name yet.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/PlayerData.h"
#include "engine/store/PreferenceStore.h"

namespace core {

inline constexpr int kDefaultNameMin = 99;
inline constexpr int kDefaultNameMax = 998;

// Whole number from lo to hi, both included.
using RandomRange = std::function<int(int lo, int hi)>;

// No side effects. "user" + number + the first five characters of phone.
std::string MakeDefaultName(int number, std::string_view phone);

// When firstName is empty and "Default_User_Name" is empty, stores a new default name
// (number from random over 99..998); a name once made is kept. Returns whether it wrote.
bool EnsureDefaultName(engine::PreferenceStore& prefs, const PlayerData& record,
                       const RandomRange& random);

// A RandomRange over a process-wide engine seeded from the device.
RandomRange DeviceRandom();

}  // namespace core
