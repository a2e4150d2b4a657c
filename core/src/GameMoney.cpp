// Note names and texts, the entry split and the movement requests of a match.
#include "core/GameMoney.h"

#include <array>
#include <utility>

#include "contract/NumberText.h"
#include "core/DataManager.h"

namespace core {

namespace {

// Turns a match's money movements into backend requests. A game type is looked up in a fixed table
// for the name used in play and refund notes, and PlanEntry divides the entry fee between bonus
// and main balance, along with the amounts a refund would return. The request builders only pack
// their arguments into form fields; they send nothing and check no amounts. The two MainMenu
// functions hand the looked-up name to the DataManager, which does the rest.
struct NoteNames {
  std::string_view gameType, entry, refund;
};

// Matching on gameType is exact and case-sensitive. The entry name can differ from it, as
// "PlayScene" gives "Candy bust", and the last two rows have no refund name.
constexpr std::array<NoteNames, 12> kNoteNames{{
    {"Ludo", "Ludo", "Ludo"},
    {"PlayScene", "Candy bust", "Candy bust"},
    {"Snake", "Snake & Ladder", "Snake & Ladder"},
    {"Chess", "Chess", "Chess"},
    {"Pool", "8_BallPool", "8_BallPool"},
    {"Carrom", "Carrom", "Carrom"},
    {"Fruit", "Fruit", "Fruit"},
    {"BubbleShooter", "BubbleShooter", "BubbleShooter"},
    {"Rummy", "Rummy", "Rummy"},
    {"Poker", "Poker", "Poker"},
    {"Archery", "Archery", ""},
    {"Quiz", "Quiz", ""},
}};

const NoteNames* NamesOf(std::string_view gameType) {
  for (const NoteNames& n : kNoteNames)
    if (n.gameType == gameType) return &n;
  return nullptr;
}

// The money requests below all go through here, which is what gives each of them bearer
// authorization.
BackendRequest BearerForm(const char* path, engine::FormFields fields) {
  return BackendRequest::Form(path, std::move(fields)).WithAuth(Auth::Bearer);
}

}  // namespace

std::string EntryNoteName(std::string_view gameType) {
  const NoteNames* n = NamesOf(gameType);
  return n ? std::string(n->entry) : std::string();
}

// An empty result can mean an unknown game type or a row without a refund name; the caller cannot
// tell which.
std::string RefundNoteName(std::string_view gameType) {
  const NoteNames* n = NamesOf(gameType);
  return n ? std::string(n->refund) : std::string();
}

std::string PlayNote(std::string_view name, std::string_view roomId) {
  return "Play " + std::string(name) + " " + std::string(roomId);
}
std::string RefundNote(std::string_view name, std::string_view roomId) {
  return "Refund " + std::string(name) + " " + std::string(roomId);
}
// The room follows a hyphen here, not a space as in the other two notes: "Win Ludo-42".
std::string WinNote(std::string_view name, std::string_view roomId) {
  return "Win " + std::string(name) + "-" + std::string(roomId);
}

// With fee 50, deduction 10 and bonus "25", 10 comes from the bonus and 40 from the main balance.
// With bonus "5" the deduction is not covered, so all 50 comes from the main balance.
EntrySplit PlanEntry(float fee, float deduction, std::string_view bonusText) {
  EntrySplit split;
  if (fee == 0) return split;
  // Bonus text that does not parse counts as no bonus, so the whole fee falls on the main balance.
  const double bonus = contract::ParseNumber(bonusText).value_or(0.0);
  // The bonus pays the full deduction or nothing; a bonus exactly equal to the deduction is
  // enough.
  if (bonus > 0 && deduction != 0 && bonus - deduction >= 0) {
    split.refundBonusAmount = deduction;
    split.refundDebitAmount = fee - deduction;
    split.bonusDebit = deduction;
    split.mainDebit = fee - deduction;  // sent even when it is 0
    return split;
  }
  split.refundDebitAmount = fee;
  split.mainDebit = fee;
  return split;
}

BackendRequest DebitRequest(const std::string& amount, const std::string& gameId, const std::string& note,
                            const std::string& logType) {
  engine::FormFields f;
  f.Add("amount", amount).Add("gameId", gameId).Add("note", note).Add("logType", logType);
  return BearerForm(money::kDebitPath, std::move(f));
}

// Carries the same fields as DebitRequest; only the path decides which balance is charged.
BackendRequest BonusDebitRequest(const std::string& amount, const std::string& gameId, const std::string& note,
                                 const std::string& logType) {
  engine::FormFields f;
  f.Add("amount", amount).Add("gameId", gameId).Add("note", note).Add("logType", logType);
  return BearerForm(money::kDebitBonusPath, std::move(f));
}

BackendRequest BonusCreditRequest(const std::string& amount, const std::string& note, const std::string& logType) {
  engine::FormFields f;
  f.Add("amount", amount).Add("note", note).Add("logType", logType);
  return BearerForm(money::kCreditBonusPath, std::move(f));
}

BackendRequest RefundRequest(const std::string& amount, const std::string& gameId, const std::string& note) {
  engine::FormFields f;
  // The log type and the zero commission are fixed for refunds. The key adminCommision has the
  // same spelling in CreditRequest, and changing it would change the field that is sent.
  f.Add("amount", amount).Add("gameId", gameId).Add("note", note).Add("logType", "refund").Add("adminCommision", "0");
  return BearerForm(money::kReversePath, std::move(f));
}

// Takes the amounts as numbers and formats them itself, while the debit and refund builders expect
// finished text.
BackendRequest CreditRequest(float amount, const std::string& gameId, const std::string& note,
                             const std::string& logType, const std::string& gameStatus,
                             const std::string& tournamentId, float commission) {
  engine::FormFields f;
  f.Add("amount", contract::FloatText(amount))
      .Add("gameId", gameId)
      .Add("note", note)
      .Add("logType", logType)
      .Add("gameStatus", gameStatus)
      .Add("tournamentId", tournamentId)
      .Add("adminCommision", contract::FloatText(commission));
  return BearerForm(money::kCreditPath, std::move(f));
}

BackendRequest LeaderboardRequest(const std::string& playerId, float amountWon, const std::string& tournamentId,
                                  int winner, const std::string& gameId, const std::string& note,
                                  const std::string& players, const std::string& status) {
  engine::FormFields f;
  f.Add("playerId", playerId)
      .Add("amountWon", contract::FloatText(amountWon))
      .Add("tournamentId", tournamentId)
      .Add("winner", winner)
      .Add("gameId", gameId)
      .Add("gameStatus", "won")
      .Add("note", note)
      .Add("players", players)
      .Add("gameStatus", status);
  return BearerForm(money::kLeaderboardPath, std::move(f));
}

void MainMenuMoneyCut(DataManager& dm) { dm.JoinMoneyCut(EntryNoteName(dm.gameType)); }
void MainMenuUserRefund(DataManager& dm) { dm.UserRefund(RefundNoteName(dm.gameType)); }

}  // namespace core
