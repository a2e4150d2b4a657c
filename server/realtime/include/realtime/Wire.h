// The server speaks the codec it shares with the client.
#pragma once

#include "contract/SocketIo.h"

namespace realtime {
namespace wire = ::contract::socketio;
}  // namespace realtime
