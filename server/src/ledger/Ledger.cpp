// Booking and reading ledger movements.
#include "ledger/Ledger.h"

#include <stdexcept>


#include "db/Database.h"

namespace server::ledger {

std::string PlayerAccount(const std::string& playerId, Pocket pocket) {
  const char* name = pocket == Pocket::Deposit ? ":deposit" : pocket == Pocket::Winings ? ":winings" : ":bonus";
  return "player:" + playerId + name;
}

std::string RoomAccount(const std::string& roomId) { return "room:" + roomId; }

long long Book(Db& db, const JournalDef& def, const std::vector<Posting>& postings, Millis now) {
  Paise sum = 0;
  for (const auto& p : postings) sum += p.amount;
  if (sum != 0 || postings.empty()) throw std::logic_error("unbalanced journal " + def.kind);
  Statement st(db,
                       "INSERT INTO journals (player_id, kind, game_id, tournament_id, note, log_type, transaction_type,"
                       " amount, payment_status, ref_id, reported_commission, visible, created_at)"
                       " VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)");
  st.bind(1, def.playerId);
  st.bind(2, def.kind);
  st.bind(3, def.gameId);
  st.bind(4, def.tournamentId);
  st.bind(5, def.note);
  st.bind(6, def.logType);
  st.bind(7, def.transactionType);
  st.bind(8, static_cast<std::int64_t>(def.amount));
  st.bind(9, def.paymentStatus);
  if (def.refId) st.bind(10, static_cast<std::int64_t>(*def.refId)); else st.bind(10);
  st.bind(11, def.reportedCommission);
  st.bind(12, def.visible ? 1 : 0);
  st.bind(13, static_cast<std::int64_t>(now));
  st.exec();
  const long long id = db.getLastInsertRowid();
  for (const auto& p : postings) {
    if (p.amount == 0) continue;
    Exec(db, "INSERT INTO postings (journal_id, account, amount) VALUES (?,?,?)", id, p.account,
         static_cast<long long>(p.amount));
    // The stored balance moves with its posting, in the same transaction and under the one
    // writer, so it never drifts from the postings' sum.
    Exec(db,
         "INSERT INTO balances (account, amount) VALUES (?,?)"
         " ON CONFLICT(account) DO UPDATE SET amount = balances.amount + excluded.amount",
         p.account, static_cast<long long>(p.amount));
  }
  // Entry fees still in their room, kept with the journals that pay and return them.
  if (def.kind == "entry" || def.kind == "entry_bonus") {
    Exec(db, "INSERT INTO open_entries (journal_id, room_id, player_id, kind, amount) VALUES (?,?,?,?,?)", id, def.gameId,
         def.playerId, def.kind, static_cast<long long>(def.amount));
  } else if ((def.kind == "refund" || def.kind == "refund_bonus") && def.refId) {
    // A refund returns its entry to the same seat: the entry is found by its seat, then its id.
    // One that is not there would leave the seat counted as paid; the whole movement is undone.
    auto gone = Query(db,
                      "DELETE FROM open_entries WHERE room_id = ? AND player_id = ? AND kind = ? AND journal_id = ?"
                      " RETURNING journal_id",
                      def.gameId, def.playerId, def.kind == "refund" ? "entry" : "entry_bonus",
                      static_cast<long long>(*def.refId));
    if (!gone.executeStep()) throw std::logic_error("refund of an entry not open in its seat: " + def.gameId);
  }
  return id;
}

Paise Balance(Db& db, const std::string& account) {
  auto st = Query(db, "SELECT amount FROM balances WHERE account = ?", account);
  return st.executeStep() ? st.getColumn(0).getInt64() : 0;
}

Wallet ReadWallet(Db& db, const std::string& playerId) {
  const std::string deposit = PlayerAccount(playerId, Pocket::Deposit);
  const std::string winings = PlayerAccount(playerId, Pocket::Winings);
  const std::string bonus = PlayerAccount(playerId, Pocket::Bonus);
  Wallet w;
  auto st = Query(db, "SELECT account, amount FROM balances WHERE account IN (?,?,?)", deposit, winings, bonus);
  while (st.executeStep()) {
    const std::string account = st.getColumn(0).getString();
    const Paise amount = st.getColumn(1).getInt64();
    if (account == deposit) w.deposit = amount;
    else if (account == winings) w.winings = amount;
    else if (account == bonus) w.bonus = amount;
  }
  return w;
}

std::vector<Posting> PostingsOf(Db& db, long long journalId) {
  std::vector<Posting> out;
  auto st = Query(db, "SELECT account, amount FROM postings WHERE journal_id = ?", journalId);
  while (st.executeStep()) out.push_back(Posting{st.getColumn(0).getString(), st.getColumn(1).getInt64()});
  return out;
}

}  // namespace server::ledger
