// The carrom screen's settings as the program makes them: the long-lived objects of the core
// and the run's connection object.
#pragma once

#include "carrom/CarromLayout.h"
#include "carrom/CarromScreen.h"

namespace realtime {

// CarromConfigFromCore with the entered tournament's match length (5 minutes when none), the
// connection's room and relay, and leaving the room on the way out of the match. Main thread.
carrom::CarromScreenConfig CarromConfigFromRealtime(carrom::CarromLayout layout);

}  // namespace realtime
