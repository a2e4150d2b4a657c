// Runs the client under the automation channel, reading commands from a stream.
#pragma once

#include <istream>
#include <ostream>

#include "app/control/ControlChannel.h"

namespace app::control {

// Manual clock: reads a line, answers it, and so on; frames run only inside advance and
// wait. Real clock: frames run all the time (paced by the target frame rate); a reader
// thread hands lines to the frame loop, which answers them while draining its queue.
// Returns when "quit" was answered, the app was asked to quit, or the input ended.
// Main thread.
void RunControlled(engine::App& app, ControlChannel& channel, std::istream& in, std::ostream& out,
                   bool manualClock);

}  // namespace app::control
