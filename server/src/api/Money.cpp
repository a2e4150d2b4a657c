// Game money: entry fees, refunds, winnings with the room's commission, bonus credits, history.
#include "api/Api.h"

#include <algorithm>

#include <contract/Envelope.h>

namespace server {

using http::HttpError;
using http::Request;
using http::Response;
using ledger::Pocket;

namespace {

struct RoomTerms {
  std::string tournamentId;
  Paise fee = 0;
  Paise bonusPart = 0;
  Paise prize = 0;
  bool settled = false;
};

Paise PrizeOf(const std::string& winnerRow) {
  Paise sum = 0;
  const auto row = nlohmann::json::parse(winnerRow, nullptr, false);
  if (row.is_array())
    for (const auto& p : row)
      if (p.is_number_integer()) sum += p.get<Paise>();
  return sum;
}

// The seat of the player in the room and the terms of its tournament; refuses when not seated.
RoomTerms SeatedTerms(SQLite::Database& d, const std::string& room, const std::string& player) {
  auto st = Query(d,
                  "SELECT s.tournament_id, r.settled_at, t.bet_amount, t.bonus_deduction, t.winner_row FROM seats s"
                  " JOIN rooms r ON r.id = s.room_id LEFT JOIN tournaments t ON t.id = s.tournament_id"
                  " WHERE s.room_id = ? AND s.player_id = ?",
                  room, player);
  if (!st.executeStep()) throw Refusal("You are not seated in this room");
  if (st.getColumn(2).isNull()) throw Refusal("Unknown tournament");
  return RoomTerms{st.getColumn(0).getString(), st.getColumn(2).getInt64(), st.getColumn(3).getInt64(),
                   PrizeOf(st.getColumn(4).getString()), st.getColumn(1).getInt64() > 0};
}

// What the player paid into the room of one kind ("entry", "entry_bonus") and did not get back.
Paise Unrefunded(SQLite::Database& d, const std::string& room, const std::string& player, const char* kind) {
  auto st = Query(d,
                  "SELECT COALESCE(SUM(e.amount), 0) FROM journals e WHERE e.player_id = ? AND e.game_id = ? AND e.kind = ?"
                  " AND NOT EXISTS (SELECT 1 FROM journals f WHERE f.ref_id = e.id AND f.kind IN ('refund', 'refund_bonus'))",
                  player, room, kind);
  st.executeStep();
  return st.getColumn(0).getInt64();
}

bool RoomHasWinnings(SQLite::Database& d, const std::string& room) {
  auto st = Query(d, "SELECT 1 FROM journals WHERE game_id = ? AND kind = 'winnings' LIMIT 1", room);
  return st.executeStep();
}

struct Movement {
  Paise amount;
  std::string gameId;
  std::string note;
  std::string logType;
};

Movement ReadMovement(const Form& form, bool needsGame) {
  Movement m{form.Amount("amount"), form.Text("gameId", 100, needsGame), form.Text("note", 200, false),
             form.Text("logType", 20, false)};
  if (needsGame && m.gameId.empty()) throw HttpError(400, "Missing field: gameId");
  return m;
}

}  // namespace

Response Api::Debit(const Request& r, bool bonus) {
  const Form form(http::ReadFields(r));
  const Movement m = ReadMovement(form, true);
  return InTransaction(db_, [&](Db& d) {
    const std::string self = Authed(d, r);
    // The main half of an entry that the bonus covers whole is sent as 0: nothing to book.
    if (m.amount == 0) return Ok(WalletJson(d, self));
    const RoomTerms t = SeatedTerms(d, m.gameId, self);
    if (t.settled || RoomHasWinnings(d, m.gameId)) throw Refusal("This match is already over");
    if (t.fee == 0) throw Refusal("This tournament is free");
    const Paise main = Unrefunded(d, m.gameId, self, "entry");
    const Paise fromBonus = Unrefunded(d, m.gameId, self, "entry_bonus");
    if (main + fromBonus + m.amount > t.fee) throw Refusal("Entry fee already paid");
    const auto w = ledger::ReadWallet(d, self);
    ledger::JournalDef def{self, bonus ? "entry_bonus" : "entry", m.gameId, t.tournamentId, m.note,
                           m.logType.empty() ? "join" : m.logType, "debit", m.amount};
    std::vector<ledger::Posting> postings{{ledger::RoomAccount(m.gameId), m.amount}};
    if (bonus) {
      if (fromBonus + m.amount > t.bonusPart)
        throw Refusal("Bonus can pay at most ₹" + RupeesText(t.bonusPart) + " of this entry");
      if (w.bonus < m.amount) throw Refusal("Insufficient bonus balance");
      postings.push_back({ledger::PlayerAccount(self, Pocket::Bonus), -m.amount});
    } else {
      if (w.deposit + w.winings < m.amount) throw Refusal("Insufficient balance");
      // Deposits are spent first, so winnings stay withdrawable.
      const Paise fromDeposit = std::min(std::max<Paise>(w.deposit, 0), m.amount);
      postings.push_back({ledger::PlayerAccount(self, Pocket::Deposit), -fromDeposit});
      postings.push_back({ledger::PlayerAccount(self, Pocket::Winings), -(m.amount - fromDeposit)});
    }
    ledger::Book(d, def, postings, Now());
    return Ok(WalletJson(d, self));
  });
}

namespace {
// Books the return of every unrefunded entry of that kind; the amount must match them.
void RefundEntries(SQLite::Database& d, const std::string& self, const std::string& room, const Movement& m,
                   const char* entryKind, const char* refundKind, Millis now) {
  if (RoomHasWinnings(d, room)) throw Refusal("This match is already over");
  std::vector<std::pair<long long, Paise>> entries;
  {
    auto st = Query(d,
                    "SELECT e.id, e.amount, e.tournament_id FROM journals e WHERE e.player_id = ? AND e.game_id = ? AND e.kind = ?"
                    " AND NOT EXISTS (SELECT 1 FROM journals f WHERE f.ref_id = e.id AND f.kind IN ('refund', 'refund_bonus'))",
                    self, room, entryKind);
    while (st.executeStep()) entries.emplace_back(st.getColumn(0).getInt64(), st.getColumn(1).getInt64());
  }
  Paise total = 0;
  for (const auto& e : entries) total += e.second;
  if (total == 0) throw Refusal("No entry fee to refund");
  if (m.amount != total) throw Refusal("Refund amount does not match the entry fee");
  for (const auto& [id, amount] : entries) {
    std::vector<ledger::Posting> back;
    for (auto p : ledger::PostingsOf(d, id)) back.push_back({p.account, -p.amount});
    ledger::JournalDef def{self, refundKind, room, "", m.note, "refund", "credit", amount};
    def.refId = id;
    ledger::Book(d, def, back, now);
  }
}
}  // namespace

Response Api::Reverse(const Request& r) {
  const Form form(http::ReadFields(r));
  const Movement m = ReadMovement(form, true);
  form.Text("adminCommision", 20, false);
  return InTransaction(db_, [&](Db& d) {
    const std::string self = Authed(d, r);
    RefundEntries(d, self, m.gameId, m, "entry", "refund", Now());
    return Ok(WalletJson(d, self));
  });
}

Response Api::CreditBonus(const Request& r) {
  const Form form(http::ReadFields(r));
  Movement m = ReadMovement(form, false);
  return InTransaction(db_, [&](Db& d) {
    const std::string self = Authed(d, r);
    if (m.logType == "refund") {
      // The bonus half of a refund names its room at the end of the note ("Refund Carrom <room>").
      std::string room = m.gameId;
      if (room.empty()) {
        const auto space = m.note.find_last_of(' ');
        room = space == std::string::npos ? m.note : m.note.substr(space + 1);
      }
      if (room.empty()) throw Refusal("No entry fee to refund");
      RefundEntries(d, self, room, m, "entry_bonus", "refund_bonus", Now());
      return Ok(WalletJson(d, self));
    }
    if (m.logType != "bonus") throw Refusal("Unknown bonus type");
    // A losing segment of the wheel credits 0: nothing is booked and the day is not used up.
    if (m.amount == 0) return Ok(WalletJson(d, self));
    const auto& rewards = def_.settings.spinRewards;
    const bool inTable = m.amount % 100 == 0 &&
                         std::find(rewards.begin(), rewards.end(), static_cast<int>(m.amount / 100)) != rewards.end();
    if (!inTable) throw Refusal("Not a reward of the wheel");
    auto last = Query(d, "SELECT MAX(created_at) FROM journals WHERE player_id = ? AND kind = 'spin'", self);
    last.executeStep();
    if (!last.getColumn(0).isNull() && Now() - last.getColumn(0).getInt64() < def_.settings.spinCooldownHours * kHour)
      throw Refusal("Spin reward already claimed, come back later");
    last.reset();
    ledger::JournalDef def{self, "spin", "", "", m.note.empty() ? "Spin Reward" : m.note, "bonus", "credit", m.amount};
    BookTransfer(d, def, ledger::kPromotions, ledger::PlayerAccount(self, Pocket::Bonus));
    return Ok(WalletJson(d, self));
  });
}

Response Api::Credit(const Request& r) {
  const Form form(http::ReadFields(r));
  const Movement m = ReadMovement(form, true);
  const std::string tournamentId = form.Text("tournamentId", 100, false);
  const std::string reported = form.Text("adminCommision", 20, false);
  form.Text("gameStatus", 20, false);
  return InTransaction(db_, [&](Db& d) {
    const std::string self = Authed(d, r);
    if (m.amount == 0) throw Refusal("Nothing to credit");
    const RoomTerms t = SeatedTerms(d, m.gameId, self);
    if (!tournamentId.empty() && tournamentId != t.tournamentId) throw Refusal("Tournament does not match the room");
    if (t.settled) throw Refusal("Winnings of this match are already paid");
    if (t.fee > 0 && Unrefunded(d, m.gameId, self, "entry") + Unrefunded(d, m.gameId, self, "entry_bonus") != t.fee)
      throw Refusal("Entry fee not paid for this room");
    {
      auto st = Query(d, "SELECT 1 FROM journals WHERE player_id = ? AND game_id = ? AND kind = 'winnings'", self, m.gameId);
      if (st.executeStep()) throw Refusal("Winnings already credited");
    }
    auto st = Query(d, "SELECT COALESCE(SUM(amount), 0) FROM journals WHERE game_id = ? AND kind = 'winnings'", m.gameId);
    st.executeStep();
    const Paise credited = st.getColumn(0).getInt64();
    st.reset();
    if (t.prize == 0) throw Refusal("This tournament has no prize");
    if (credited + m.amount > t.prize) throw Refusal("Amount exceeds the prize of this match");
    ledger::JournalDef def{self, "winnings", m.gameId, t.tournamentId, m.note, m.logType.empty() ? "won" : m.logType,
                           "credit", m.amount};
    def.reportedCommission = reported;
    BookTransfer(d, def, ledger::RoomAccount(m.gameId), ledger::PlayerAccount(self, Pocket::Winings));
    if (credited + m.amount == t.prize) {
      // The room is settled: what its entries hold beyond the prize is the commission (negative
      // when computer players filled seats and the house paid their share).
      const Paise commission = ledger::Balance(d, ledger::RoomAccount(m.gameId));
      if (commission != 0) {
        ledger::JournalDef c{"", "commission", m.gameId, t.tournamentId, "Commission " + m.gameId, "commission", "", commission};
        c.visible = false;
        ledger::Book(d, c, {{ledger::RoomAccount(m.gameId), -commission}, {ledger::kCommission, commission}}, Now());
      }
      Exec(d, "UPDATE rooms SET settled_at = ?, commission = ? WHERE id = ?", static_cast<long long>(Now()),
           static_cast<long long>(commission), m.gameId);
    }
    return Ok(WalletJson(d, self));
  });
}

Response Api::SaveLeaderboard(const Request& r) {
  const Form form(http::ReadFields(r));
  const std::string playerId = form.Text("playerId", 100, true);
  const std::string amountWon = form.Text("amountWon", 20, false);
  const std::string tournamentId = form.Text("tournamentId", 100, false);
  const std::string winner = form.Text("winner", 10, false);
  const std::string gameId = form.Text("gameId", 100, true);
  const std::string note = form.Text("note", 200, false);
  const std::string players = form.Text("players", 8000, false);
  // "gameStatus" comes twice: the fixed "won", then the result.
  const auto statuses = form.All("gameStatus");
  for (const auto& s : statuses)
    if (s.size() > 20) throw HttpError(400, "Field gameStatus is too long");
  return db_.Write([&](Db& d) {
    const std::string self = Authed(d, r);
    Exec(d,
         "INSERT INTO leaderboard (reporter_id, player_id, amount_won, tournament_id, game_id, winner, note, players,"
         " game_status, result_status, created_at) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
         self, playerId, amountWon, tournamentId, gameId, winner, note, players, statuses.empty() ? "" : statuses.front(),
         statuses.size() > 1 ? statuses.back() : "", static_cast<long long>(Now()));
    return Ok(json{{"_id", std::to_string(d.getLastInsertRowid())}});
  });
}

Response Api::GameStatus(const Request& r) {
  const Form form(http::ReadFields(r));
  const std::string gameId = form.Text("gameId", 100, true);
  return db_.Write([&](Db& d) {
    Authed(d, r);
    auto st = Query(d, "SELECT settled_at FROM rooms WHERE id = ?", gameId);
    if (!st.executeStep()) return Ok(json{{"status", "notfound"}, {"gameId", gameId}});
    return Ok(json{{"status", st.getColumn(0).getInt64() > 0 ? "paid" : "playing"}, {"gameId", gameId}});
  });
}

Response Api::Online(const Request& r) {
  return db_.Write([&](Db& d) {
    Authed(d, r);
    auto st = Query(d, "SELECT COUNT(DISTINCT player_id) FROM seats WHERE left_at = 0 AND joined_at > ?",
                    static_cast<long long>(Now() - kHour));
    st.executeStep();
    return Ok(json{{"online", st.getColumn(0).getInt64()}});
  });
}

Response Api::Transactions(const Request& r) {
  return db_.Write([&](Db& d) {
    const std::string self = Authed(d, r);
    struct Row {
      Millis at;
      long long order;
      json entry;
    };
    std::vector<Row> rows;
    auto st = Query(d,
                    "SELECT id, amount, transaction_type, log_type, note, payment_status, created_at FROM journals"
                    " WHERE player_id = ? AND visible = 1 ORDER BY id DESC LIMIT 200",
                    self);
    while (st.executeStep()) {
      rows.push_back(Row{st.getColumn(6).getInt64(), st.getColumn(0).getInt64(),
                         json{{"_id", "t" + std::to_string(st.getColumn(0).getInt64())},
                              {"amount", RupeesJson(st.getColumn(1).getInt64())},
                              {"transactionType", st.getColumn(2).getString()},
                              {"logType", st.getColumn(3).getString()},
                              {"note", st.getColumn(4).getString()},
                              {"paymentStatus", st.getColumn(5).getString()},
                              {"createdAt", IsoTimeMs(st.getColumn(6).getInt64())}}});
    }
    // Orders not (yet) paid show as processing or failed deposits.
    auto orders = Query(d, "SELECT id, amount, kind, status, created_at FROM orders WHERE player_id = ? AND status != 'SUCCESS'"
                           " ORDER BY created_at DESC LIMIT 50", self);
    while (orders.executeStep()) {
      const bool membership = orders.getColumn(2).getString() == "membership";
      const bool pending = orders.getColumn(3).getString() == "PENDING";
      rows.push_back(Row{orders.getColumn(4).getInt64(), 0,
                         json{{"_id", orders.getColumn(0).getString()},
                              {"amount", RupeesJson(orders.getColumn(1).getInt64())},
                              {"transactionType", "credit"},
                              {"logType", membership ? "membership" : "deposit"},
                              {"note", membership ? "Add Premium" : "Add Money"},
                              {"paymentStatus", pending ? "PROCESSING" : "FAILED"},
                              {"createdAt", IsoTimeMs(orders.getColumn(4).getInt64())}}});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
      return a.at != b.at ? a.at > b.at : a.order > b.order;
    });
    json list = json::array();
    for (auto& row : rows) list.push_back(std::move(row.entry));
    return Ok(list);
  });
}

}  // namespace server
