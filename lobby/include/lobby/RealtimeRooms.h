// The lobby's room calls on the real connection object, computer players and match money.
#pragma once

#include <string>

#include "engine/os/OsServices.h"
#include "engine/runtime/App.h"
#include "lobby/RoomPort.h"

namespace lobby {

// The RoomPort on TestSocketIO::Instace, BotManager::Instance and DataManager::Instance, read at
// each call; also fills the connection object's lobby and waiting-room seams.
RoomPort RealtimeRoomPort();

}  // namespace lobby
