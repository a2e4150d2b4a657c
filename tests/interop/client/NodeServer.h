// A room server on the npm socket.io, run as a child process of the test.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "engine/net/socketio/Client.h"
#include "engine/runtime/MainQueue.h"

namespace testing_sio {

// A server program run as a child: started with argv (argv[0] the program), ready once
// its stdout shows `marker` followed by the port. Its stdin is a pipe we hold open (some
// servers end when it closes). Only the pid it started is ever signalled.
class ChildServer {
 public:
  ChildServer(std::vector<std::string> argv, const std::string& marker);
  ~ChildServer();
  ChildServer(const ChildServer&) = delete;
  ChildServer& operator=(const ChildServer&) = delete;

  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  bool running() const { return pid_ > 0; }

  void Kill();    // SIGKILL, then reaps it
  void Pause();   // SIGSTOP: the socket stays open but nothing answers
  void Resume();  // SIGCONT

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int in_ = -1;
  int port_ = 0;
};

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
