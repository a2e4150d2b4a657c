// The npm room server as a child process, and main-queue pumping for the interop tests.
#include "NodeServer.h"

#include <sys/stat.h>

#include <stdexcept>
#include <thread>

namespace testing_sio {

using namespace std::chrono_literals;

namespace {

// Throws before a process is started if the npm packages are not installed, with the command that
// installs them. The caller's options follow the port on the command line.
std::vector<std::string> NodeArgv(std::vector<std::string> options, int port) {
  struct stat st {};
  if (stat(VANTRELO_NODE_MODULES "/socket.io", &st) != 0) {
    throw std::runtime_error("npm peers missing: run `bash scripts/install-npm`");
  }
  std::vector<std::string> argv = {VANTRELO_NODE, VANTRELO_ROOM_SERVER, "--port", std::to_string(port)};
  argv.insert(argv.end(), options.begin(), options.end());
  return argv;
}

}  // namespace

NodeServer::NodeServer(std::vector<std::string> options, int port)
    : ChildServer(NodeArgv(std::move(options), port), "listening ") {}

// Handlers run inside Drain, on the calling thread, so tests can fill plain vectors without a
// lock. The predicate is tested after each drain and before the clock, so even a zero time-out
// gives it one try and a last-moment result counts.
bool PumpUntil(engine::MainQueue& queue, const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    queue.Drain();
    if (pred()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
}

void PumpFor(engine::MainQueue& queue, std::chrono::milliseconds time) {
  // The predicate never holds, so the loop runs until the time is up.
  PumpUntil(queue, [] { return false; }, time);
}

// The handlers capture this, so a probe has to stay where it was built. subs is declared last and
// so destroyed first, before the lists its handlers write to.
Probe::Probe(engine::socketio::Client& client) {
  using engine::socketio::Status;
  subs.push_back(client.OnStatus(Status::Open, [this](const std::string& t) { opens.push_back(t); }));
  subs.push_back(client.OnStatus(Status::Error, [this](const std::string& t) { errors.push_back(t); }));
  subs.push_back(client.OnStatus(Status::Close, [this](const std::string& t) { closes.push_back(t); }));
  subs.push_back(client.On("res", [this](const engine::socketio::Json& args) {
    // A "res" without arguments is stored as null, which Res skips.
    res.push_back(args.empty() ? engine::socketio::Json() : args[0]);
  }));
}

std::vector<engine::socketio::Json> Probe::Res(const std::string& ev) const {
  std::vector<engine::socketio::Json> out;
  for (const auto& r : res) {
    if (r.is_object() && r.value("ev", "") == ev) out.push_back(r);
  }
  return out;
}

engine::socketio::ClientDef Def(engine::MainQueue& queue, const std::string& url) {
  engine::socketio::ClientDef def;
  def.url = url;
  def.mainQueue = &queue;
  // Short, so that reconnects take little test time.
  def.reconnectDelay = 200ms;
  def.connectTimeout = 3s;
  return def;
}

}  // namespace testing_sio
