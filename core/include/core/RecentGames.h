// The recent-games rule: the four newest distinct games from the launch history.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace core {

using RecentGames = std::array<std::string, 4>;

// No side effects. The history ("none:Carrom:Snake") with ":" and the game appended.
std::string AppendToHistory(std::string_view history, std::string_view gameType);

// No side effects. The four slots, newest first, "none" for an empty slot; nullopt when
// the history has fewer than two parts, in which case the stored slots stay as they are.
// The first part (the initial "none") is never taken.
std::optional<RecentGames> RecentGamesFromHistory(std::string_view history);

}  // namespace core
