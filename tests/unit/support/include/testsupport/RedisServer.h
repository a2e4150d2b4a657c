// A Redis server for the tests of one process: started on first use on a loopback port with
// its files in a temporary folder, nothing saved, stopped and removed when the process ends.
#pragma once

#include <string>

namespace testsupport {

class RedisServer {
 public:
  // The process's server, started on the first call; nullptr when it cannot run here, and
  // Problem() says why.
  static RedisServer* Shared();
  static const std::string& Problem();

  int port() const { return port_; }
  // It asks for this password, as a deployment's should (VANTRELO_REDIS_PASSWORD for a node).
  static const char* const kPassword;
  // "127.0.0.1:<port>".
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  // Ends the server at once (nothing kept); Restart ends it and starts it again on the same port.
  void Kill();
  bool Restart();

  ~RedisServer();
  RedisServer(const RedisServer&) = delete;
  RedisServer& operator=(const RedisServer&) = delete;

 private:
  RedisServer() = default;
  bool Start(std::string* problem);
  bool Launch(int port);
  static const char* const kRedisBin;

  std::string dir_;
  int port_ = 0;
  int pid_ = -1;
};

}  // namespace testsupport
