// Fruit match messages relayed between the two phones of a room, with their members in wire order.
#pragma once

#include <array>

#include "contract/GameMessages.h"

namespace contract::fruit {

// The game type of fruit tournaments and the root name of its screen.
inline constexpr const char* kGameType = "Fruit";

// The sender's new score: "PlayerID" (text), "TournamentID" (text), "PlayerNo" (integer, the
// other seat: 2 when the sender sits 1, 1 when it sits 2, else the sender's own), "Score"
// (integer), "RoomId" (text).
inline constexpr const char* kFruitChangeData = "FruitChangeData";
// The sender's score when its clock ran out, members as above; the other phone waits for it
// before it shows the result. A peer that does not know the name ignores it.
inline constexpr const char* kFruitFinalScore = "FruitFinalScore";

inline constexpr const char* kPlayerID = "PlayerID";
inline constexpr const char* kTournamentID = "TournamentID";
inline constexpr const char* kPlayerNo = "PlayerNo";
inline constexpr const char* kScore = "Score";
inline constexpr const char* kRoomId = "RoomId";

// Every fruit message this phone acts on when the other phone relays it.
inline constexpr std::array<MessageRoute, 2> kReceived{{
    {kFruitChangeData, "FruitReceiveData"},
    {kFruitFinalScore, "FruitReceiveFinal"},
}};

}  // namespace contract::fruit
