// Carrom on the room client: its registration (messages, screen, walk-over) and the screen's
// settings made from the run's connection object.
#pragma once

#include "carrom/CarromLayout.h"
#include "carrom/CarromScreen.h"
#include "realtime/GameRegistry.h"

namespace carrom {

// What the room client routes to carrom: the relayed carrom messages go to the screen's
// CarromSocketManager, and a departure of the other seat gives the walk-over of a running match.
realtime::GameDef CarromGame();

// CarromConfigFromCore with the entered tournament's match length (5 minutes when none), the
// connection's room and relay, and leaving the room on the way out of the match. Main thread.
CarromScreenConfig CarromConfigFromRealtime(CarromLayout layout);

}  // namespace carrom
