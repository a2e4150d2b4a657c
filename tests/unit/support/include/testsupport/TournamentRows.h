// A tournament written straight into the service's SQLite file, for the tests that set up a
// catalogue of their own: two players, one winner, mode 1, active, a one-minute schedule.
#pragma once

#include <cstdint>
#include <string>

#include <SQLiteCpp/SQLiteCpp.h>

namespace testsupport {

struct TournamentRow {
  std::string id, name, game = "Carrom";
  std::int64_t betPaise = 1000, bonusPaise = 200;  // ₹10 entry, ₹2 of it from the bonus
  std::string winnerRow = "[1800]";               // ₹18 prize
  double minutes = 1;                              // match length
  int complexity = 1;
  bool bot = false;                                // computer players fill empty seats
  int sort = 0;                                    // the lowest comes first in the catalogue
  std::int64_t createdAt = 0;                      // and updated at, in ms
};

inline void InsertTournament(SQLite::Database& db, const TournamentRow& t) {
  SQLite::Statement st(db,
                       "INSERT INTO tournaments (id, name, game_type, mode, bet_amount, bonus_deduction, players,"
                       " winner, winner_row, time, complexity, interval_minutes, bot, active, sort, created_at,"
                       " updated_at) VALUES (?, ?, ?, 1, ?, ?, 2, 1, ?, ?, ?, 1, ?, 1, ?, ?, ?)");
  st.bind(1, t.id);
  st.bind(2, t.name);
  st.bind(3, t.game);
  st.bind(4, t.betPaise);
  st.bind(5, t.bonusPaise);
  st.bind(6, t.winnerRow);
  st.bind(7, t.minutes);
  st.bind(8, t.complexity);
  st.bind(9, t.bot ? 1 : 0);
  st.bind(10, t.sort);
  st.bind(11, t.createdAt);
  st.bind(12, t.createdAt);
  st.exec();
}

}  // namespace testsupport
