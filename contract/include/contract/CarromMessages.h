// Carrom match messages: the "ev" names relayed between the two phones of a room.
#pragma once

#include <array>

#include "contract/GameMessages.h"

namespace contract::carrom {

inline constexpr const char* kCarromTurn = "CarromTurn";
inline constexpr const char* kCarromStrikeMove = "CarromStrikeMove";
inline constexpr const char* kCarromStrikeAngel = "CarromStrikeAngel";
inline constexpr const char* kCarromStrikeAngelOff = "CarromStrikeAngelOff";
inline constexpr const char* kCarromStrikeForce = "CarromStrikeForce";
inline constexpr const char* kTriggerPucks = "TriggerPucks";
inline constexpr const char* kGoalPucks = "GoalPucks";
inline constexpr const char* kCarromPause = "CarromPause";
inline constexpr const char* kCarromResume = "CarromResume";

// The shooter's settled board after each shot, for the desync detector; a peer that does not
// know the name ignores it, as it does every unknown name. Members between "PlayerNo" and
// "RoomId": "Shot" (integer, settled shots of the match so far, this one included), "Digest"
// (text, see carrom/BoardDigest.h), "Colors" (text, one of "B", "W", "R" per piece in list
// order), "Positions" (array of {"x","y","z"}, the sender's frame), "Scores" (two integers, seat
// 1 then seat 2), "RedPending" (two booleans, seat 1 then seat 2), "RedCovered" (boolean).
inline constexpr const char* kCarromDigest = "CarromDigest";

// The match clock ran out on the sender's phone, which shoots no more. Member between "PlayerNo"
// and "RoomId": "Shot" (integer, settled shots of the match there so far). It goes out after the
// messages of any shot released before it, so the phone that takes it has seen every shot of
// the match once it has both this word and its own clock out.
inline constexpr const char* kCarromTimeOver = "CarromTimeOver";

// The members every carrom message starts with (in this order) and ends with.
inline constexpr const char* kPlayerID = "PlayerID";
inline constexpr const char* kTournamentID = "TournamentID";
inline constexpr const char* kPlayerNo = "PlayerNo";
inline constexpr const char* kRoomId = "RoomId";

// The game type of carrom tournaments and the root name of its screen.
inline constexpr const char* kGameType = "Carrom";

// Every carrom message this phone acts on when the other phone relays it.
inline constexpr std::array<MessageRoute, 11> kReceived{{
    {kCarromTurn, "SetNextPlayer"},
    {kCarromStrikeMove, "SetStrikeMove"},
    {kCarromStrikeAngel, "SetStrikeAngle"},
    {kCarromStrikeAngelOff, "SetStrikeAngleOff"},
    {kCarromStrikeForce, "SetStrikeForce"},
    {kTriggerPucks, "PucksTrigger"},
    {kGoalPucks, "CarromGoal"},
    {kCarromPause, "CarromPause"},
    {kCarromResume, "CarromResume"},
    {kCarromDigest, "CarromDigest"},
    {kCarromTimeOver, "CarromTimeOver"},
}};

}  // namespace contract::carrom
