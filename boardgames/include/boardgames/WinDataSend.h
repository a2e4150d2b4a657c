// The players of a finished match as the leaderboard request carries them.
#pragma once

#include <string>
#include <vector>

#include "boardgames/MatchWinLeaderData.h"

namespace boardgames {

struct WinDataSend {
  std::vector<MatchWinLeaderData> matchWinLeaderDatas;
};

// No side effects. {"matchWinLeaderDatas":[row, ...]}.
nlohmann::ordered_json ToJson(const WinDataSend& data);
// No side effects. ToJson as compact text.
std::string ToJsonText(const WinDataSend& data);

}  // namespace boardgames
