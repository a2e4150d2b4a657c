// One leaderboard row of a finished match, as the service's leaderboard takes it.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace boardgames {

struct MatchWinLeaderData {
  std::string userId;
  std::string userName;
  std::string lobbyId;
  std::string roomName;
  float entryAmount = 0;  // rupees
  float winAmount = 0;    // rupees
  bool isBot = false;
  std::string gameName;
};

// No side effects. The row with its members in the order above; amounts as their shortest
// decimal (a float 0.1 reads 0.1, not its binary neighbour).
nlohmann::ordered_json ToJson(const MatchWinLeaderData& row);

}  // namespace boardgames
