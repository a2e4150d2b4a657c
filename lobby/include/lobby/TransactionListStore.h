// One entry of the player's transaction list, shared by the history and the withdrawal list.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace lobby {

// The player's transactions, as the history, the withdrawal list and the lobby's
// pending-withdrawal check read them.
inline constexpr const char* kPlayerTransactionsPath = "/api/v1/transactions/player";

struct TransactionListStore {
  std::string paymentStatus, logType, _id, amount, transactionType, note, createdAt;
};

// No side effects. The entries of an answer's "data" array in order; members that are not texts
// (numbers keep their JSON form) read as empty; a "data" that is not an array gives none.
std::vector<TransactionListStore> ParseTransactionList(const nlohmann::json& data);
// No side effects. The same for a whole answer envelope; none when it has no "data".
std::vector<TransactionListStore> ParseTransactionAnswer(const nlohmann::json& answer);

// No side effects. "yyyy-MM-ddTHH:mm:ss.fffZ" (UTC) as local "dd-MM-yyyy, HH:mm:ss"; nullopt for
// a text of any other form.
std::optional<std::string> TransactionDateText(const std::string& createdAt);

// No side effects. The date part of createdAt as "dd/MM/yyyy" (the withdrawal list's form).
std::string ShortDateText(const std::string& createdAt);

// No side effects. text without any double-quote character.
std::string StripQuotes(std::string text);

}  // namespace lobby
