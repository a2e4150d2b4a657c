// Gift messages of a match screen: the "ev" names relayed between the phones of a room and their
// members, in the order they go out.
#pragma once

#include <array>

#include "contract/GameMessages.h"

namespace contract::gift {

// A gift chosen on the gift panel: "PlayerID" (the sender), "TournamentID", "RoomId", "GiftId"
// (the gift's id), all texts.
inline constexpr const char* kSendGift = "SendGift";
inline constexpr const char* kPlayerID = "PlayerID";
inline constexpr const char* kTournamentID = "TournamentID";
inline constexpr const char* kRoomId = "RoomId";
inline constexpr const char* kGiftId = "GiftId";

// A gift chosen on the shell's gift picker: "SendPlayerID" (the sender), "ReceivePlayerID" (the
// other seat), "RoomId", "GiftNo" (a number), "gameName" (the match screen's game).
inline constexpr const char* kSendGiftMessage = "SendGiftMessage";
inline constexpr const char* kSendPlayerID = "SendPlayerID";
inline constexpr const char* kReceivePlayerID = "ReceivePlayerID";
inline constexpr const char* kGiftNo = "GiftNo";
inline constexpr const char* kGameName = "gameName";

// Both pop up the sender's gift beside the sender's avatar on the other phone.
inline constexpr std::array<MessageRoute, 2> kReceived{{
    {kSendGift, "ReceiveGift"},
    {kSendGiftMessage, "ReceiveGift"},
}};

}  // namespace contract::gift
