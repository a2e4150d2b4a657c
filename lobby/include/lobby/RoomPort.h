// What the lobby asks of the real-time side (rooms, computer players, match money), so the
// lobby is wired to the connection object by the program and to a recording stand-in in tests.
#pragma once

#include <functional>
#include <string>

namespace lobby {

class MainMenuManager;

struct RoomPort {
  std::function<void()> joinroom;                         // "join" for the entered tournament
  std::function<void()> leaveRoom;                        // leaves; clears the entry and the seats
  std::function<void(const std::string& roomId, const std::string& lobbyId)> startGameBot;  // "gameStart"
  std::function<std::string()> roomid;                    // the room held, empty when none
  std::function<void(float minutes)> setPlayTime;
  std::function<void()> forgetRoom;                       // roomid, userdata := empty, playTime := 0
  std::function<void()> userRefund;                       // refunds the entry fee
  std::function<void(bool allowed, int complexity)> setBots;  // isBotAvalible, botType
  std::function<bool()> isBotAvalible;
  std::function<bool(int required)> completeRoom;         // computer seats up to `required`
  std::function<bool(const std::string& idSuffix)> seatOneBot;  // one computer opponent
  std::function<void(bool)> setConnectBot;                // isConnectBot
  std::function<bool()> isConnectBot;
  // The lobby showing (its controller) or gone (null): the connection object's seams.
  std::function<void(MainMenuManager*)> attachLobby;
};

}  // namespace lobby
