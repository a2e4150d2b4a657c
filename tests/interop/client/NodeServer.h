// A room server on the npm socket.io, run as a child process of the test, and the pumping
// and probing the client interop tests share.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "engine/net/socketio/Client.h"
#include "engine/runtime/MainQueue.h"
#include "testsupport/ChildProcess.h"

namespace testing_sio {

using testsupport::ChildServer;

// room-server.js (the npm socket.io server) with the given options.
class NodeServer : public ChildServer {
 public:
  explicit NodeServer(std::vector<std::string> options = {}, int port = 0);
};

// Drains the queue until pred holds or the time is up; true when pred held.
bool PumpUntil(engine::MainQueue& queue, const std::function<bool()>& pred, std::chrono::milliseconds timeout);
// Drains the queue for a while.
void PumpFor(engine::MainQueue& queue, std::chrono::milliseconds time);

// Everything one client reported, in order.
struct Probe {
  explicit Probe(engine::socketio::Client& client);
  std::vector<std::string> opens, errors, closes;
  std::vector<engine::socketio::Json> res;  // first argument of each "res"
  std::vector<engine::socketio::Subscription> subs;
  // "res" messages with this "ev"
  std::vector<engine::socketio::Json> Res(const std::string& ev) const;
};

engine::socketio::ClientDef Def(engine::MainQueue& queue, const std::string& url);

}  // namespace testing_sio
