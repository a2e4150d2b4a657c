// Leaderboard rows and their list as JSON.
#include "boardgames/WinDataSend.h"

namespace boardgames {

nlohmann::ordered_json ToJson(const WinDataSend& data) {
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (const MatchWinLeaderData& row : data.matchWinLeaderDatas) rows.push_back(ToJson(row));
  nlohmann::ordered_json j;
  j["matchWinLeaderDatas"] = std::move(rows);
  return j;
}

// Names come from the service: a broken UTF-8 sequence is replaced, not thrown over.
std::string ToJsonText(const WinDataSend& data) {
  return ToJson(data).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace boardgames
