// Starting and stopping the tests' Redis server.
#include "testsupport/RedisServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "ServerProcess.h"

namespace testsupport {
namespace {

// Runs one Redis server for the process and lets tests kill and restart it. Shared tries to start
// it once, under the mutex, and keeps the result or the reason it failed. Start makes the folder
// and picks ports; Launch spawns the server and waits for it to listen, and Restart uses it again
// with the old port. A positive pid_ marks a running server, and Kill resets it while keeping the
// folder and the port.
std::mutex gRedisMutex;
std::unique_ptr<RedisServer> gRedis;
std::string gRedisProblem;
bool gRedisTried = false;

// True once something accepts connections on the loopback port.
bool Listening(int port) {
  // A plain connect is enough to see that the port is open; no command or password is sent.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

}  // namespace

const char* const RedisServer::kPassword = "vantrelo-test-redis";
const char* const RedisServer::kRedisBin = "/usr/bin/redis-server";

RedisServer* RedisServer::Shared() {
  std::lock_guard lock(gRedisMutex);
  if (!gRedisTried) {
    gRedisTried = true;
    std::unique_ptr<RedisServer> s(new RedisServer());
    // On failure s is destroyed here, which removes any folder Start made.
    if (s->Start(&gRedisProblem)) gRedis = std::move(s);
  }
  return gRedis.get();
}

const std::string& RedisServer::Problem() { return gRedisProblem; }

bool RedisServer::Start(std::string* problem) {
  // Checked before the folder is made, so a missing program is reported by name rather than as a
  // failed start.
  if (access(kRedisBin, X_OK) != 0) return *problem = std::string("no ") + kRedisBin + " (scripts/install-deps installs it)", false;
  dir_ = detail::MakeTempDir("vantrelo-redis");
  if (dir_.empty()) return *problem = "cannot make a temporary folder", false;
  for (int attempt = 0; attempt < 5; ++attempt) {
    const int port = detail::FreeLoopbackPort();
    if (port == 0) continue;
    if (Launch(port)) return true;
  }
  return *problem = "the Redis server did not start", false;
}

// Both kinds of saving are turned off, so a restarted server is empty. Without daemonizing, the
// spawned pid is the server's own, which waitpid and StopProcess depend on. pid_ and port_ change
// only once the server listens.
bool RedisServer::Launch(int port) {
  const pid_t pid = detail::Spawn({kRedisBin, "--port", std::to_string(port), "--bind", "127.0.0.1", "--dir", dir_, "--save", "",
                                   "--appendonly", "no", "--daemonize", "no", "--requirepass", kPassword},
                                  {}, true);
  if (pid < 0) return false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (std::chrono::steady_clock::now() < until) {
    if (Listening(port)) {
      pid_ = pid;
      port_ = port;
      return true;
    }
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return false;  // it ended: the port, most likely
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Still running after 15 seconds without listening. Its pid is stored nowhere else, so it has to
  // be ended here.
  detail::StopProcess(pid, 0);
  return false;
}

void RedisServer::Kill() {
  if (pid_ <= 0) return;
  detail::StopProcess(pid_, 0);
  pid_ = -1;
}

// Keeps the port so that an address handed out earlier still works. False means no server is
// running, though port_ and the folder remain and it can be called again.
bool RedisServer::Restart() {
  Kill();
  // The port was ours a moment ago; a few tries cover a slow release.
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (Launch(port_)) return true;
    // The pauses add up to about two seconds over the 20 tries, besides the time each launch
    // takes.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

RedisServer::~RedisServer() {
  // Skipped after Kill or a failed Restart, where pid_ is -1; the folder is removed either way.
  if (pid_ > 0) detail::StopProcess(pid_, 10);
  if (!dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

}  // namespace testsupport
