// Recent games: the four newest distinct games from the launch history.
#include <gtest/gtest.h>

#include "core/RecentGames.h"

namespace {

// An empty optional means that the history holds no game at all, which is different from a list
// filled with "none".
struct HistoryCase {
  const char* history;
  std::optional<core::RecentGames> expected;
};

TEST(RecentGames, FromHistory) {
  using R = core::RecentGames;
  // The history is read from its end, repeats are skipped and free places become "none". For
  // "none:A:B:A:C:B:D" that takes D, B and C, skips A's later neighbours already seen, and ends
  // with A.
  const HistoryCase cases[] = {
      {"none:Carrom:Snake:Carrom:Ludo", R{"Ludo", "Carrom", "Snake", "none"}},
      {"none:Carrom", R{"Carrom", "none", "none", "none"}},
      {"none", std::nullopt},
      {"", std::nullopt},
      {"none:Carrom:Carrom:Carrom", R{"Carrom", "none", "none", "none"}},
      {"none:A:B:C:D:E:F", R{"F", "E", "D", "C"}},
      {"none:A:B:A:C:B:D", R{"D", "B", "C", "A"}},
      // The first part is never taken, whatever it holds.
      {"Ludo:Carrom", R{"Carrom", "none", "none", "none"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core::RecentGamesFromHistory(c.history), c.expected) << c.history;
  }
}

TEST(RecentGames, HistoryGrowsOneEntryPerLaunch) {
  std::string history = "none";
  for (const char* game : {"Carrom", "Snake", "Carrom", "Ludo"}) {
    history = core::AppendToHistory(history, game);
  }
  EXPECT_EQ(history, "none:Carrom:Snake:Carrom:Ludo");
}

}  // namespace
