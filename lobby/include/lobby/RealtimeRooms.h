// The lobby's room calls on the real connection object, computer players and match money.
#pragma once

#include <string>

#include "engine/os/OsServices.h"
#include "engine/runtime/App.h"
#include "lobby/RoomPort.h"

namespace lobby {

// Creates "SocketIO" (the channel to `realtimeUrl`), "TestSocketIO" and "BotManager" as roots of
// the screen being built; the first copies persist. Main thread, inside a builder.
void CreateRealtimeObjects(engine::App& app, const std::string& realtimeUrl, engine::OsServices* os,
                           const std::string& botNamesFile);

// The RoomPort on TestSocketIO::Instace, BotManager::Instance and DataManager::Instance, read at
// each call; also fills the connection object's lobby and waiting-room seams.
RoomPort RealtimeRoomPort();

}  // namespace lobby
