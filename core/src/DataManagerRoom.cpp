// DataManager's room seats and the money movements of a match.
#include <algorithm>

#include "contract/NumberText.h"
#include "core/DataManager.h"
#include "core/GameMoney.h"
#include "core/WaitPanelManager.h"
#include "engine/log/DebugLog.h"

namespace core {

namespace {
// Tracks who sits in the room and sends the requests that move money for a match. JoinMoneyCut
// splits the entry price between bonus and main balance and remembers what a refund would return;
// UserRefund later works from those remembered parts, so it needs the join to have come first.
// Debits, credits, refunds and leaderboard results share SendMovement, which opens the wait
// overlay and closes it once the answer is handled.
std::string WithoutQuotes(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
  return text;
}
}  // namespace

// The record's id may carry its JSON quotes, while room ids are compared as plain text; stripped,
// "u1" with quotes equals u1 without.
std::string DataManager::LocalPlayerId() const { return WithoutQuotes(playerData._id); }

// True means the user is not in the room yet, so true lets a join go ahead.
bool DataManager::CheckRoomUser(const std::string& userId) const {
  return std::none_of(joinPlayerDatas.begin(), joinPlayerDatas.end(),
                      [&](const JoinPlayerData& r) { return r.userId == userId; });
}

void DataManager::AddRoomUser(const std::string& userId, const std::string& userName, const std::string& lobbyId,
                              const std::string& balance, int seat, int avatar, const std::string& picture) {
  // A user who is already seated is ignored, and the first record stays as it was.
  if (!CheckRoomUser(userId)) return;
  // Charged before the record goes in, so a second "join" for us finds it and pays nothing.
  if (!userId.empty() && userId == LocalPlayerId()) MainMenuMoneyCut(*this);
  joinPlayerDatas.push_back({userId, userName, balance, lobbyId, seat, avatar, picture});
}

void DataManager::SendMovement(const BackendRequest& request, std::function<void(const BackendAnswer&)> onAnswer) {
  // Without an HTTP client nothing is sent, the overlay stays shut and onAnswer is not called.
  if (!hasBackend()) return;
  if (WaitPanelManager::Instance != nullptr) WaitPanelManager::Instance->OpenPanel();
  backend().Send(request, lifetime(), [onAnswer = std::move(onAnswer)](const BackendAnswer& answer) {
    // The handler runs while the overlay is still open, and failed requests reach it too, so it
    // has to test the answer itself.
    if (onAnswer) onAnswer(answer);
    if (WaitPanelManager::Instance != nullptr) WaitPanelManager::Instance->ClosePanel();
  });
}

void DataManager::JoinMoneyCut(const std::string& name) {
  const EntrySplit split = PlanEntry(tourEntryMoney, tourBonuseCutAmount, playerData.bonus);
  // Remembered before anything is sent, so UserRefund does not depend on how the debits are
  // answered.
  refundDebitAmount = split.refundDebitAmount;
  refundBonusAmount = split.refundBonusAmount;
  const std::string room = RoomId();
  const std::string note = PlayNote(name, room);
  // Either part of the split may be absent, and no request goes out for it then. When both are
  // present, the entry becomes two separate debits with the same room and note.
  if (split.bonusDebit) BonusDebitAmount(contract::FloatText(*split.bonusDebit), room, note, "join");
  if (split.mainDebit) DebitAmount(contract::FloatText(*split.mainDebit), room, note, "join");
}

void DataManager::UserRefund(const std::string& name) {
  const std::string room = RoomId();
  const std::string note = RefundNote(name, room);
  // A part of zero sends no request, so an entry paid wholly from one balance is refunded with a
  // single movement.
  if (refundDebitAmount != 0) RefundAmount(contract::FloatText(refundDebitAmount), room, note);
  // The bonus credit takes no room id; the room is passed only to the note.
  if (refundBonusAmount != 0) BonusDebitAmount_Credit(contract::FloatText(refundBonusAmount), note, "refund");
}

void DataManager::DebitAmount(const std::string& amount, const std::string& gameId, const std::string& note,
                              const std::string& logType) {
  SendMovement(DebitRequest(amount, gameId, note, logType));
}

void DataManager::BonusDebitAmount(const std::string& amount, const std::string& gameId, const std::string& note,
                                   const std::string& logType) {
  SendMovement(BonusDebitRequest(amount, gameId, note, logType));
}

void DataManager::BonusDebitAmount_Credit(const std::string& amount, const std::string& note,
                                          const std::string& logType,
                                          std::function<void(const BackendAnswer&)> onAnswer) {
  SendMovement(BonusCreditRequest(amount, note, logType), std::move(onAnswer));
}

// RefundRequest takes no log type, so the last argument has no effect on what is sent.
void DataManager::RefundAmount(const std::string& amount, const std::string& gameId, const std::string& note,
                               const std::string& /*logType*/) {
  SendMovement(RefundRequest(amount, gameId, note));
}

void DataManager::AddAmount(float amount, const std::string& roomId, const std::string& note,
                            const std::string& logType, float commission, const std::string& gameStatus) {
  // tournamentID is read from this object when the call is made, so it must still belong to the
  // match being paid.
  SendMovement(CreditRequest(amount, roomId, note, logType, gameStatus, tournamentID, commission),
               [](const BackendAnswer& answer) {
                 // The answer is only logged; the balances in playerData are not updated here.
                 if (answer.SuccessIsTrue()) engine::Log().Line(answer.data().dump());
               });
}

void DataManager::SendLeaderBoardData(const std::string& playerId, float amountWon, const std::string& tournamentId,
                                      int winner, const std::string& gameId, const std::string& note,
                                      const std::string& players, const std::string& status) {
  SendMovement(LeaderboardRequest(playerId, amountWon, tournamentId, winner, gameId, note, players, status),
               [](const BackendAnswer& answer) {
                 // The outcome is only logged: a transport failure by its error text, any other
                 // answer by its raw body, including one in which the backend refused the result.
                 if (answer.transportError)
                   engine::Log().Line("Leader Erro : ", answer.errorText);
                 else
                   engine::Log().Line(answer.body);
               });
}

}  // namespace core
