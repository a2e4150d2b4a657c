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

}  // namespace core
