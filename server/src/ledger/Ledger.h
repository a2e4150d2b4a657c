// Double-entry ledger: every movement is a journal whose postings sum to zero. The postings are
// the truth; each account's balance is also kept as a running figure, moved with every posting.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "db/Store.h"

#include "core/Money.h"
#include "core/Time.h"

namespace server::ledger {

// A player's three pockets.
enum class Pocket { Deposit, Winings, Bonus };

std::string PlayerAccount(const std::string& playerId, Pocket pocket);
std::string RoomAccount(const std::string& roomId);

// House accounts.
inline constexpr const char* kGateway = "house:gateway";        // money from and to the outside world
inline constexpr const char* kPromotions = "house:promotions";  // bonuses, rewards, sandbox start money
inline constexpr const char* kCommission = "house:commission";  // what settled rooms keep
inline constexpr const char* kMembership = "house:membership";  // premium plan sales
inline constexpr const char* kPayouts = "house:payouts";        // withdrawals waiting to be paid out

struct Posting {
  std::string account;
  Paise amount;  // positive: money into the account
};

// The player-facing description of a journal (the transaction list shows these).
struct JournalDef {
  std::string playerId;
  std::string kind;  // entry, entry_bonus, refund, refund_bonus, winnings, commission, deposit, ...
  std::string gameId;
  std::string tournamentId;
  std::string note;
  std::string logType;
  std::string transactionType;  // "credit" or "debit" seen from the player
  Paise amount = 0;
  std::string paymentStatus = "SUCCESS";
  std::optional<long long> refId;
  std::string reportedCommission;
  bool visible = true;
};

// Writes the journal, its postings and the balances they move inside the caller's transaction;
// an entry ("entry", "entry_bonus") joins the room's open entries and a refund naming its entry
// (refId) takes that one out. Returns the journal id.
// Throws std::logic_error when the postings do not sum to zero.
long long Book(Db& db, const JournalDef& def, const std::vector<Posting>& postings, Millis now);

// The account's stored running balance (0 for an account never posted to).
Paise Balance(Db& db, const std::string& account);

struct Wallet {
  Paise deposit = 0;
  Paise winings = 0;
  Paise bonus = 0;
  Paise Total() const { return deposit + winings + bonus; }
};
Wallet ReadWallet(Db& db, const std::string& playerId);

// The postings of one journal.
std::vector<Posting> PostingsOf(Db& db, long long journalId);

}  // namespace server::ledger
