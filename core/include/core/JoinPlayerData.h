// One seated player of a room, in the order the real-time server announced them.
#pragma once

#include <string>

namespace core {

struct JoinPlayerData {
  std::string userId;
  std::string userName;
  std::string balance;
  std::string lobbyId;
  int playerNo = 0;       // seat
  int avtar = 0;          // avatar index
  std::string pPicture;   // picture address
};

// Two-player matches go by list position, not seat: position 0 moves first. Our record is
// at position 1 when we sit in seat 2, else at 0; the opponent's is the other one.
constexpr int LocalPosition(int playerNo) { return playerNo == 2 ? 1 : 0; }
constexpr int OpponentPosition(int playerNo) { return 1 - LocalPosition(playerNo); }

}  // namespace core
