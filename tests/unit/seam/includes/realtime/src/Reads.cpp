// A room client that reads a game's own header: the include check must refuse it.
#include "realtime/TestSocketIO.h"
#include "carrom/CarromScreen.h"
