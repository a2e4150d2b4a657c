// A leaderboard row as JSON.
#include "boardgames/MatchWinLeaderData.h"

#include "contract/NumberText.h"

namespace boardgames {

namespace {
// Through the float's shortest text, so the double nlohmann prints is the amount as written.
double Amount(float value) { return contract::ParseNumber(contract::FloatText(value)).value_or(0.0); }
}  // namespace

nlohmann::ordered_json ToJson(const MatchWinLeaderData& row) {
  nlohmann::ordered_json j;
  j["userId"] = row.userId;
  j["userName"] = row.userName;
  j["lobbyId"] = row.lobbyId;
  j["roomName"] = row.roomName;
  j["entryAmount"] = Amount(row.entryAmount);
  j["winAmount"] = Amount(row.winAmount);
  j["isBot"] = row.isBot;
  j["gameName"] = row.gameName;
  return j;
}

}  // namespace boardgames
