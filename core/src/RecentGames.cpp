// Recent games from the launch history.
#include "core/RecentGames.h"

#include <algorithm>
#include <vector>

#include "core/PrefKeys.h"

namespace core {

std::string AppendToHistory(std::string_view history, std::string_view gameType) {
  std::string out(history);
  out += ':';
  out += gameType;
  return out;
}

std::optional<RecentGames> RecentGamesFromHistory(std::string_view history) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    std::size_t colon = history.find(':', start);
    parts.push_back(history.substr(start, colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  if (parts.size() < 2) return std::nullopt;

  const std::string none(prefkey::kNone);
  RecentGames slots{std::string(parts.back()), none, none, none};
  std::size_t next = 1;
  // From the one before the last back to the second; a value already held is skipped
  // (so is "none", which the empty slots hold).
  for (std::size_t i = parts.size() - 1; i-- > 1 && next < slots.size();) {
    if (std::find(slots.begin(), slots.end(), parts[i]) != slots.end()) continue;
    slots[next++] = std::string(parts[i]);
  }
  return slots;
}

}  // namespace core
