// The result panel's room side taken from the long-lived real-time and wallet objects.
#pragma once

#include "boardgames/MatchWinManager.h"

namespace boardgames {

// Room id, room clearing and leaving from TestSocketIO, the computer-player flags from
// BotManager, the credit and the leaderboard report through DataManager; each is read at
// the moment of use, so the objects may come and go.
MatchWinHooks MatchWinHooksFromRealtime();

}  // namespace boardgames
