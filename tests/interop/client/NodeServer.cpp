// Child-process control and main-queue pumping for the interop tests.
#include "NodeServer.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

extern char** environ;

namespace testing_sio {

using namespace std::chrono_literals;

namespace {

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

ChildServer::ChildServer(std::vector<std::string> args, const std::string& marker) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int outPipe[2];
  int inPipe[2];
  if (pipe(outPipe) != 0 || pipe(inPipe) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, inPipe[0], STDIN_FILENO);
  posix_spawn_file_actions_addclose(&actions, outPipe[0]);
  posix_spawn_file_actions_addclose(&actions, inPipe[1]);
  const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(outPipe[1]);
  close(inPipe[0]);
  out_ = outPipe[0];
  in_ = inPipe[1];
  if (rc != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start " + args[0]);
  }

  // Reads until the marker and the port after it have arrived.
  std::string text;
  std::size_t at = std::string::npos;
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  while (true) {
    at = text.find(marker);
    if (at != std::string::npos && text.find('\n', at) != std::string::npos) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{out_, POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buf[256];
    const ssize_t n = read(out_, buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  if (at == std::string::npos) {
    Kill();
    throw std::runtime_error(args[0] + " did not start: " + text);
  }
  port_ = std::stoi(text.substr(at + marker.size()));
}

ChildServer::~ChildServer() {
  Kill();
  if (out_ >= 0) close(out_);
  if (in_ >= 0) close(in_);
}

void ChildServer::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

void ChildServer::Pause() {
  if (pid_ > 0) kill(pid_, SIGSTOP);
}

void ChildServer::Resume() {
  if (pid_ > 0) kill(pid_, SIGCONT);
}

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
  PumpUntil(queue, [] { return false; }, time);
}

Probe::Probe(engine::socketio::Client& client) {
  using engine::socketio::Status;
  subs.push_back(client.OnStatus(Status::Open, [this](const std::string& t) { opens.push_back(t); }));
  subs.push_back(client.OnStatus(Status::Error, [this](const std::string& t) { errors.push_back(t); }));
  subs.push_back(client.OnStatus(Status::Close, [this](const std::string& t) { closes.push_back(t); }));
  subs.push_back(client.On("res", [this](const engine::socketio::Json& args) {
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
  def.reconnectDelay = 200ms;
  def.connectTimeout = 3s;
  return def;
}

}  // namespace testing_sio
