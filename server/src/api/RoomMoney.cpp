// Reading a room's money state from the ledger, the seats and the reports.
#include "api/RoomMoney.h"

#include <algorithm>
#include <map>

#include <nlohmann/json.hpp>

#include "db/Database.h"
#include "ledger/Ledger.h"

namespace server::rooms {

// Turns a room's database rows into one RoomView snapshot and answers from it whether a match took
// place, who was in its money and who may have a fee back. LoadRoom fills the snapshot;
// RefundAllowed and InMatch then build on PhaseAt, which counts the seats Present finds at
// beginAt. The free functions read or book in the ledger directly, so a RoomView loaded before
// ReturnEntries still shows the old paid flags. Seat pointers handed out point into the seats
// vector and last no longer than its elements stay put.
const SeatView* RoomView::Seat(const std::string& player) const {
  for (const auto& s : seats)
    if (s.player == player) return &s;
  return nullptr;
}

std::vector<const SeatView*> RoomView::Present() const {
  std::vector<const SeatView*> out;
  for (const auto& s : seats)
    if (s.PresentAt(beginAt)) out.push_back(&s);
  return out;
}

// From beginAt on, the answer no longer depends on now, because Present looks at the seats as of
// beginAt. With beginAt 10000, a seat with leftAt 10000 is not counted, while one with leftAt
// 10001 is, so leaving mid-match does not change the phase.
Phase RoomView::PhaseAt(Millis now) const {
  if (now < beginAt) return Phase::Waiting;
  const auto present = Present();
  if (present.size() >= 2) return Phase::Match;
  if (present.size() == 1 && computerPlayers) return Phase::ComputerMatch;
  return Phase::NoMatch;
}

bool RoomView::RefundAllowed(const std::string& player, Millis now) const {
  const Phase phase = PhaseAt(now);
  if (phase == Phase::Waiting || phase == Phase::NoMatch) return true;
  // A seat gone before the match began was never part of it.
  const SeatView* seat = Seat(player);
  if (seat == nullptr || !seat->PresentAt(beginAt)) return true;
  // Everyone else walked out without a word (typically in the last moment of the waiting room,
  // whose phone then refunds instead of playing): the fee may come back instead of the prize.
  bool others = false;
  for (const SeatView* other : Present()) {
    // Comparing addresses works because Seat and Present both point into the same seats vector.
    if (other == seat) continue;
    // One other player still seated, or one who left after reporting any outcome, is enough to
    // refuse the refund.
    if (other->leftAt == 0 || !other->outcome.empty()) return false;
    others = true;
  }
  // Alone against the client's computer players, the match is the player's own.
  return others;
}

bool RoomView::InMatch(const SeatView& seat) const {
  if (!seat.PresentAt(beginAt) || !seat.paid) return false;
  // Asked at beginAt, the phase cannot be Waiting, so the answer is the same before and during the
  // match.
  const Phase phase = PhaseAt(beginAt);
  return phase == Phase::Match || phase == Phase::ComputerMatch;
}

Paise PrizeOf(const std::string& winnerRow) {
  Paise sum = 0;
  // The false argument turns parse exceptions off: malformed text gives a value that is not an
  // array, and the prize is 0. "[3000,600]" gives 3600; elements that are not integers are
  // skipped.
  const auto row = nlohmann::json::parse(winnerRow, nullptr, false);
  if (row.is_array())
    for (const auto& p : row)
      if (p.is_number_integer()) sum += p.get<Paise>();
  return sum;
}

Paise Unrefunded(Db& d, const std::string& room, const std::string& player, const char* kind) {
  auto st = Query(d, "SELECT COALESCE(SUM(amount), 0) FROM open_entries WHERE room_id = ? AND player_id = ? AND kind = ?", room,
                  player, kind);
  // An aggregate without GROUP BY yields a row even when no entry matches, so the step needs no
  // check and the sum is then 0.
  st.executeStep();
  return st.getColumn(0).getInt64();
}

Paise ReturnEntries(Db& d, const std::string& player, const std::string& room, const char* entryKind,
                    const char* refundKind, const std::string& note, Millis now) {
  // The entries are gathered first and the statement closed, so no cursor over open_entries is
  // still reading while Book writes.
  std::vector<std::pair<long long, Paise>> entries;
  {
    auto st = Query(d,
                    "SELECT journal_id, amount FROM open_entries WHERE room_id = ? AND player_id = ? AND kind = ?"
                    " ORDER BY journal_id",
                    room, player, entryKind);
    while (st.executeStep()) entries.emplace_back(st.getColumn(0).getInt64(), st.getColumn(1).getInt64());
  }
  Paise total = 0;
  for (const auto& [id, amount] : entries) {
    std::vector<ledger::Posting> back;
    // Every posting of the original journal is mirrored, so the money returns to the accounts it
    // came from: -1000 and +1000 go back as +1000 and -1000.
    for (auto p : ledger::PostingsOf(d, id)) back.push_back({p.account, -p.amount});
    ledger::JournalDef def{player, refundKind, room, "", note, "refund", "credit", amount};
    def.refId = id;
    ledger::Book(d, def, back, now);
    total += amount;
  }
  return total;
}

Paise Credited(Db& d, const std::string& room) {
  auto st = Query(d, "SELECT COALESCE(SUM(amount), 0) FROM journals WHERE game_id = ? AND kind = 'winnings'", room);
  st.executeStep();
  return st.getColumn(0).getInt64();
}

std::optional<RoomView> LoadRoom(Db& d, const std::string& room, Millis matchStartMs) {
  RoomView v;
  {
    auto st = Query(d,
                    "SELECT r.tournament_id, r.starts_at, r.settled_at, t.id, t.bet_amount, t.bonus_deduction, t.winner_row,"
                    " t.bot, t.time FROM rooms r LEFT JOIN tournaments t ON t.id = r.tournament_id WHERE r.id = ?",
                    room);
    if (!st.executeStep()) return std::nullopt;
    v.id = room;
    v.tournamentId = st.getColumn(0).getString();
    v.beginAt = st.getColumn(1).getInt64() + matchStartMs;
    v.settled = st.getColumn(2).getInt64() > 0;
    // The left join keeps a room whose tournament row is gone; the terms then stay at zero, and a
    // zero fee counts every seat as paid.
    v.knownTournament = !st.getColumn(3).isNull();
    if (v.knownTournament) {
      v.fee = st.getColumn(4).getInt64();
      v.bonusPart = st.getColumn(5).getInt64();
      v.prize = PrizeOf(st.getColumn(6).getString());
      v.computerPlayers = st.getColumn(7).getInt() != 0;
      // Minutes may be fractional: 2.5 becomes 150000 ms, and a negative time becomes 0.
      v.matchMs = static_cast<Millis>(std::max(0.0, st.getColumn(8).getDouble()) * 60000.0);
    }
  }
  auto st = Query(d,
                  "SELECT s.player_id, s.joined_at, s.left_at, s.house, o.outcome, o.reported_at FROM seats s"
                  " LEFT JOIN outcomes o ON o.room_id = s.room_id AND o.player_id = s.player_id WHERE s.room_id = ?"
                  " ORDER BY s.joined_at, s.player_id",
                  room);
  while (st.executeStep()) {
    SeatView s;
    s.player = st.getColumn(0).getString();
    s.joinedAt = st.getColumn(1).getInt64();
    s.leftAt = st.getColumn(2).getInt64();
    s.house = st.getColumn(3).getInt() != 0;
    // A seat without a report has no outcomes row and keeps an empty outcome, which RefundAllowed
    // reads as leaving without a word.
    if (!st.getColumn(4).isNull()) {
      s.outcome = st.getColumn(4).getString();
      s.reportedAt = st.getColumn(5).getInt64();
    }
    v.seats.push_back(std::move(s));
  }
  st.reset();
  // Each seat's fees still in the room, both pockets together.
  std::map<std::string, Paise> paidIn;
  auto fees = Query(d, "SELECT player_id, SUM(amount) FROM open_entries WHERE room_id = ? GROUP BY player_id", room);
  while (fees.executeStep()) paidIn[fees.getColumn(0).getString()] = fees.getColumn(1).getInt64();
  fees.reset();
  for (auto& s : v.seats) {
    const auto it = paidIn.find(s.player);
    // The open sum must equal the fee exactly. For a fee of 1000, entries of 800 and 200 count as
    // paid; 800 alone does not.
    s.paid = s.house || v.fee == 0 || (it != paidIn.end() && it->second == v.fee);
  }
  return v;
}

}  // namespace server::rooms
