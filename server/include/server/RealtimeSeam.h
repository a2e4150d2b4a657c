// What the real-time half asks of the backend, and how the backend reaches a connected player.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace server {

// What a seat's own device says of its finished match, seen from that seat.
enum class SeatOutcome { Win, Loss, Tie };

// Implemented by the backend; every call is thread-safe and may block briefly on the database.
class SeatBook {
 public:
  virtual ~SeatBook() = default;
  // True when the token is a live sign-in token of that player.
  virtual bool CheckToken(const std::string& userId, const std::string& token) = 0;
  // Seconds to the tournament's next start by its schedule (at least 1); 60 for an unknown one.
  virtual int WaitingSeconds(const std::string& lobbyId) = 0;
  // Seats of the tournament's rooms; 0 when the lobby is no tournament.
  virtual int RoomSize(const std::string& lobbyId) = 0;
  // Records the seat; must run before the room's "join" messages go out. startsInMs: what is
  // left of the room's wait (its "waitingTime") when the seat was taken.
  virtual void OnJoin(const std::string& roomName, const std::string& lobbyId, const std::string& userId,
                      int maxp, std::int64_t startsInMs) = 0;
  virtual void OnLeave(const std::string& roomName, const std::string& userId) = 0;
};

// Sends a real-time event ("res" with "ev" and "data") to every connection bound to the player.
using PlayerNotifier =
    std::function<void(const std::string& userId, const std::string& ev, const nlohmann::json& data)>;

// A started room short of players, offered to the service's computer players.
struct ShortRoomOffer {
  std::string room;
  std::string lobbyId;
  std::vector<std::string> userIds;  // the players still seated
  bool afterDeparture = false;       // full at its start, left alone in the waiting room
  std::chrono::steady_clock::time_point startedAt;  // its first "gameStart"
};
// What a hosted player hears of its room, and how it speaks into it (false: the room is gone).
using RoomEar = std::function<void(const std::string& ev, const nlohmann::ordered_json& data)>;
using RoomVoice = std::function<bool(const std::string& ev, const nlohmann::ordered_json& data)>;
// Hosts a player for the offer; its ear, or empty to leave the room as it is.
using ShortRoomHandler = std::function<RoomEar(const ShortRoomOffer& offer, RoomVoice voice)>;

}  // namespace server
