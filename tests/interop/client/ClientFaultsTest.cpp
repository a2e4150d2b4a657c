// Our Socket.IO client against misbehaving npm socket.io servers: pings, sizes, bad frames, closes.
#include <gtest/gtest.h>

#include "NodeServer.h"
#include "engine/net/socketio/Client.h"

namespace {

using namespace std::chrono_literals;

}  // namespace
