// Game money of a match: note names and texts, the entry split, and the movement requests.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/BackendRequest.h"

namespace core {

class DataManager;

namespace money {
inline constexpr const char* kDebitPath = "/api/v1/players/debit";
inline constexpr const char* kDebitBonusPath = "/api/v1/players/debitBonus";
inline constexpr const char* kCreditBonusPath = "/api/v1/players/creditBonus";
inline constexpr const char* kReversePath = "/api/v1/players/reverse";
inline constexpr const char* kCreditPath = "/api/v1/players/credit";
inline constexpr const char* kLeaderboardPath = "/api/v1/players/saveleaderboard";
}  // namespace money

// No side effects. The game's name in entry notes ("Snake & Ladder" for "Snake"); empty
// for a game type without one.
std::string EntryNoteName(std::string_view gameType);
// No side effects. As EntryNoteName, but "Archery" and "Quiz" have none on a refund.
std::string RefundNoteName(std::string_view gameType);

// No side effects. "Play Carrom room1", "Refund Carrom room1", "Win Carrom-room1".
std::string PlayNote(std::string_view name, std::string_view roomId);
std::string RefundNote(std::string_view name, std::string_view roomId);
std::string WinNote(std::string_view name, std::string_view roomId);

// How an entry fee is taken, and what a refund gives back.
struct EntrySplit {
  std::optional<float> bonusDebit;  // sent first, when the bonus covers the whole deduction
  std::optional<float> mainDebit;   // none only for a free entry; may be 0
  float refundDebitAmount = 0;
  float refundBonusAmount = 0;
};

// No side effects. The split of a fee: the bonus pays the tournament's deduction only when
// it covers all of it; a bonus that is not a number counts as none.
EntrySplit PlanEntry(float tourEntryMoney, float tourBonuseCutAmount, std::string_view bonusText);

// No side effects. The movement requests, fields in the order the service documents.
BackendRequest DebitRequest(const std::string& amount, const std::string& gameId,
                            const std::string& note, const std::string& logType);
BackendRequest BonusDebitRequest(const std::string& amount, const std::string& gameId,
                                 const std::string& note, const std::string& logType);
BackendRequest BonusCreditRequest(const std::string& amount, const std::string& note,
                                  const std::string& logType);
BackendRequest RefundRequest(const std::string& amount, const std::string& gameId, const std::string& note);
BackendRequest CreditRequest(float amount, const std::string& gameId, const std::string& note,
                             const std::string& logType, const std::string& gameStatus,
                             const std::string& tournamentId, float commission);
// "gameStatus" goes twice: "won" first, then the caller's status.
BackendRequest LeaderboardRequest(const std::string& playerId, float amountWon,
                                  const std::string& tournamentId, int winner,
                                  const std::string& gameId, const std::string& note,
                                  const std::string& players, const std::string& status);

// The lobby's two money calls, usable before the lobby exists: the game type of dm mapped to
// its note name, then JoinMoneyCut / UserRefund. Main thread.
void MainMenuMoneyCut(DataManager& dm);
void MainMenuUserRefund(DataManager& dm);

}  // namespace core
