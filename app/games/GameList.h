// The games the client and the bot play, in one list.
#pragma once

#include "realtime/GameRegistry.h"

namespace games {

// Registers every game, and the gifts of every match screen, with the room client's registry.
// Before the first screen. Main thread.
void RegisterGames(realtime::GameRegistry& registry);

}  // namespace games
