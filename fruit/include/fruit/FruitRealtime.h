// The fruit match on the room client: the messages it receives and the walk-over.
#pragma once

#include "realtime/GameRegistry.h"

namespace fruit {

// "FruitChangeData" and "FruitFinalScore" go to the match screen's FruitGameManager (its filter
// decides); the other seat leaving mid-match is a walk-over. Registered once by the program.
realtime::GameDef FruitGame();

}  // namespace fruit
