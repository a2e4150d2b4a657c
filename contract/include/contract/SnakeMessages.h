// Snakes-and-ladders match messages: the "ev" names relayed between the two phones of a room and
// their members, in the order they go out.
#pragma once

#include <array>

#include "contract/GameMessages.h"

namespace contract::snake {

// A roll of the local player, in a match without a computer player:
// "PlayerID", "TournamentID", "DiceNo" (face after the third-six limit), "PlayerNo" (the roller's
// seat), "DiceManageCnt" (always 0), "RoomId".
inline constexpr const char* kSnakeDiceData = "SnakeDiceData";
// The token tap that starts a move: "PlayerID", "TournamentID", "PlayerNo" (the mover's seat),
// "TokenNo" (1 yellow, seat 1; 2 red, seat 2), "TokenMove" (the face), "RoomId".
inline constexpr const char* kSnakeData = "SnakeData";
// The turn passes to the human opponent: "PlayerID", "TournamentID", "PlayerNo" (the seat that
// moves next: 2 from seat 1, 1 from seat 2, 0 from any other), "RoomId".
inline constexpr const char* kSnakeDiceChangeData = "SnakeDiceChangeData";
// The match clock ended the match on the sender's phone: "PlayerID", "TournamentID", "PlayerNo"
// (the sender's seat), "Moves" (the settled turns its result stands on), "RoomId". The other
// phone, still waiting for that turn to end, ends on the same turn.
inline constexpr const char* kSnakeTimeOverData = "SnakeTimeOverData";

inline constexpr const char* kPlayerID = "PlayerID";
inline constexpr const char* kTournamentID = "TournamentID";
inline constexpr const char* kDiceNo = "DiceNo";
inline constexpr const char* kPlayerNo = "PlayerNo";
inline constexpr const char* kDiceManageCnt = "DiceManageCnt";
inline constexpr const char* kTokenNo = "TokenNo";
inline constexpr const char* kTokenMove = "TokenMove";
inline constexpr const char* kRoomId = "RoomId";
inline constexpr const char* kMoves = "Moves";

// The game type of snakes tournaments and the root name of its screen.
inline constexpr const char* kGameType = "Snake";

// Every snakes message this phone acts on when the other phone relays it.
inline constexpr std::array<MessageRoute, 4> kReceived{{
    {kSnakeDiceData, "AutoDice"},
    {kSnakeData, "AutoMove"},
    {kSnakeDiceChangeData, "TimerSliderColorChange"},
    {kSnakeTimeOverData, "WinUserShow"},
}};

}  // namespace contract::snake
