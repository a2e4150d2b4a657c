// Real-time contract: the Socket.IO path, event names and payload member names.
#pragma once

#include <array>
#include <string_view>

namespace contract::rt {

inline constexpr const char* kPath = "/mgpio/";
inline constexpr const char* kQuery = "EIO=4&transport=websocket";

// Events the server accepts.
inline constexpr const char* kAssociateUserId = "associateUserId";
inline constexpr const char* kJoin = "join";
inline constexpr const char* kGameStart = "gameStart";
inline constexpr const char* kLeave = "leave";
inline constexpr const char* kSendToRoom = "sendToRoom";

// The one event the server sends; "ev" names the message inside it.
inline constexpr const char* kRes = "res";
inline constexpr const char* kEv = "ev";
inline constexpr const char* kData = "data";

// Server message names besides relayed ones.
inline constexpr const char* kDisconnect = "disconnect";
inline constexpr const char* kMoveUser = "moveuser";
inline constexpr const char* kApprovedNotify = "approved_notify";
// A refused request without an acknowledgement id is answered with a "res" of this name.
inline constexpr const char* kError = "error";

// Names only the service may send: a relay under one of them would pass for the service.
inline constexpr std::array<std::string_view, 13> kServiceEvents{
    "join",   "gameStart",  "leave",    "disconnect", "moveuser", "approved_notify", "notification_all", "notification_player",
    "setGameData", "AddBot", "LaunchGame", "cutmoney", "beat"};

// Payload members.
inline constexpr const char* kRoom = "room";
inline constexpr const char* kRoomName = "roomName";
inline constexpr const char* kUsers = "users";
inline constexpr const char* kUserId = "userId";
inline constexpr const char* kToken = "token";
inline constexpr const char* kName = "name";
inline constexpr const char* kLobbyId = "lobbyId";
inline constexpr const char* kBalance = "balance";
inline constexpr const char* kAvtar = "avtar";
inline constexpr const char* kPPicture = "PPicture";
inline constexpr const char* kMaxp = "maxp";
inline constexpr const char* kWaitingTime = "waitingTime";
inline constexpr const char* kTransaction = "transaction";
inline constexpr const char* kPaymentStatus = "paymentStatus";

}  // namespace contract::rt
