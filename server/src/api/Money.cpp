// Game money: entry fees, refunds, winnings with the room's commission, bonus credits, history.
#include "api/Api.h"

#include "api/RoomMoney.h"

#include <algorithm>
#include <exception>
#include <optional>

#include <contract/Envelope.h>

namespace server {

using http::HttpError;
using http::Request;
using http::Response;
using ledger::Pocket;

namespace {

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

// A request's movement read before its transaction, or the error reading it gave, told only
// after the bearer check inside the transaction: the parsing stays out of the writer's turn.
class MovementRead {
 public:
  template <class F>
  explicit MovementRead(F&& read) {
    try {
      movement_.emplace(read());
    } catch (...) {
      error_ = std::current_exception();
    }
  }
  const Movement& Get() const {
    if (error_) std::rethrow_exception(error_);
    return *movement_;
  }

 private:
  std::optional<Movement> movement_;
  std::exception_ptr error_;
};

// The room and the player's seat in it, with its tournament; refuses when either is missing.
rooms::RoomView SeatedRoom(Db& d, const std::string& room, const std::string& player, Millis matchStartMs) {
  auto view = rooms::LoadRoom(d, room, matchStartMs);
  if (!view || view->Seat(player) == nullptr) throw Refusal("You are not seated in this room");
  if (!view->knownTournament) throw Refusal("Unknown tournament");
  return *view;
}

}  // namespace

// Debit and Reverse check the bearer before they tell of anything wrong in the form (their
// route has no gate).
Response Api::Debit(const Request& r, bool bonus) {
  const MovementRead read([&] { return ReadMovement(Form(http::ReadFields(r)), true); });
  return InTransaction(db_, [&](Db& d) {
    const std::string self = Authed(d, r);
    const Movement& m = read.Get();
    // The main half of an entry that the bonus covers whole is sent as 0: nothing to book.
    if (m.amount == 0) return Ok(WalletJson(d, self));
    const rooms::RoomView t = SeatedRoom(d, m.gameId, self, MatchStartMs());
    if (t.settled || rooms::Credited(d, m.gameId) > 0) throw Refusal("This match is already over");
    if (t.Seat(self)->leftAt != 0) throw Refusal("You have left this room");
    // A seat pays before the match; one that had not paid when it began counts for nothing.
    if (t.PhaseAt(Now()) != rooms::Phase::Waiting) throw Refusal("This match has already started");
    if (t.fee == 0) throw Refusal("This tournament is free");
    const Paise main = rooms::Unrefunded(d, m.gameId, self, "entry");
    const Paise fromBonus = rooms::Unrefunded(d, m.gameId, self, "entry_bonus");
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
// Books the return of every unrefunded entry of that kind; the amount must match them, and the
// match the player was part of must not have begun.
void RefundEntries(Db& d, const std::string& self, const std::string& room, const Movement& m,
                   const char* entryKind, const char* refundKind, Millis now, Millis matchStartMs) {
  const auto view = rooms::LoadRoom(d, room, matchStartMs);
  if (rooms::Credited(d, room) > 0 || (view && view->settled)) throw Refusal("This match is already over");
  if (view && !view->RefundAllowed(self, now)) throw Refusal("This match has already started");
  const Paise total = rooms::Unrefunded(d, room, self, entryKind);
  if (total == 0) throw Refusal("No entry fee to refund");
  if (m.amount != total) throw Refusal("Refund amount does not match the entry fee");
  rooms::ReturnEntries(d, self, room, entryKind, refundKind, m.note, now);
}
}  // namespace

Response Api::Reverse(const Request& r) {
  const MovementRead read([&] {
    const Form form(http::ReadFields(r));
    Movement m = ReadMovement(form, true);
    form.Text("adminCommision", 20, false);
    return m;
  });
  return InTransaction(db_, [&](Db& d) {
    const std::string self = Authed(d, r);
    const Movement& m = read.Get();
    RefundEntries(d, self, m.gameId, m, "entry", "refund", Now(), MatchStartMs());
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
      RefundEntries(d, self, room, m, "entry_bonus", "refund_bonus", Now(), MatchStartMs());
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

// A claim on the prize: checked at once, answered at once, booked once the result is agreed.
Response Api::Credit(const Request& r) {
  const Form form(http::ReadFields(r));
  const Movement m = ReadMovement(form, true);
  const std::string tournamentId = form.Text("tournamentId", 100, false);
  const std::string reported = form.Text("adminCommision", 20, false);
  form.Text("gameStatus", 20, false);
  return InTransaction(db_, [&](Db& d) {
    const std::string self = Authed(d, r);
    if (m.amount == 0) throw Refusal("Nothing to credit");
    const rooms::RoomView t = SeatedRoom(d, m.gameId, self, MatchStartMs());
    if (!tournamentId.empty() && tournamentId != t.tournamentId) throw Refusal("Tournament does not match the room");
    if (t.settled)
      throw Refusal(rooms::Credited(d, m.gameId) > 0 ? "Winnings of this match are already paid" : "This match is already closed");
    if (!t.Seat(self)->paid) throw Refusal("Entry fee not paid for this room");
    if (t.prize == 0) throw Refusal("This tournament has no prize");
    if (m.amount > t.prize) throw Refusal("Amount exceeds the prize of this match");
    {
      auto st = Query(d, "SELECT 1 FROM claims WHERE player_id = ? AND room_id = ?", self, m.gameId);
      if (st.executeStep()) throw Refusal("Winnings already credited");
    }
    Exec(d,
         "INSERT INTO claims (room_id, player_id, tournament_id, amount, note, log_type, reported_commission, created_at)"
         " VALUES (?,?,?,?,?,?,?,?)",
         m.gameId, self, t.tournamentId, static_cast<long long>(m.amount), m.note, m.logType.empty() ? "won" : m.logType,
         reported, static_cast<long long>(Now()));
    const long long claimId = d.getLastInsertRowid();
    SettleClaims(d, m.gameId);
    auto st = Query(d, "SELECT status, reason FROM claims WHERE id = ?", claimId);
    st.executeStep();
    const std::string status = st.getColumn(0).getString();
    const std::string reason = st.getColumn(1).getString();
    st.reset();
    // Nothing to hold for a claim the room refuses outright.
    if (status == "refused") throw Refusal(reason);
    json data = WalletJson(d, self);
    data["claim"] = status;
    return Ok(data);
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
  const std::string result = statuses.size() > 1 ? statuses.back() : "";
  return db_.Write([&](Db& d) {
    const std::string self = Authed(d, r);
    Exec(d,
         "INSERT INTO leaderboard (reporter_id, player_id, amount_won, tournament_id, game_id, winner, note, players,"
         " game_status, result_status, created_at) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
         self, playerId, amountWon, tournamentId, gameId, winner, note, players, statuses.empty() ? "" : statuses.front(),
         result, static_cast<long long>(Now()));
    const long long id = d.getLastInsertRowid();
    // The reporter's own word on its match, seen from its seat, is what agrees a result.
    if (result == "win") RecordOutcomeIn(d, gameId, self, SeatOutcome::Win);
    else if (result == "loss") RecordOutcomeIn(d, gameId, self, SeatOutcome::Loss);
    else if (result == "tie") RecordOutcomeIn(d, gameId, self, SeatOutcome::Tie);
    return Ok(json{{"_id", std::to_string(id)}});
  });
}

Response Api::GameStatus(const Request& r) {
  const Form form(http::ReadFields(r));
  const std::string gameId = form.Text("gameId", 100, true);
  return db_.Write([&](Db& d) {
    Authed(d, r);
    const auto room = rooms::LoadRoom(d, gameId, MatchStartMs());
    if (!room) return Ok(json{{"status", "notfound"}, {"gameId", gameId}});
    // "waiting" until the room's match counts as begun; only "paid" ends a match on the phone.
    const char* status = room->settled ? "paid" : room->PhaseAt(Now()) == rooms::Phase::Waiting ? "waiting" : "playing";
    return Ok(json{{"status", status}, {"gameId", gameId}});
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
