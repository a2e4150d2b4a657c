// A server child process on loopback: started with a command line, its port read from the
// "listening on 127.0.0.1:<port>" line, ended by closing its stdin (then SIGKILL after 5 s).
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace bench {

class ServerProcess {
 public:
  explicit ServerProcess(const std::vector<std::string>& argv);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // 0 when the server did not come up.
  unsigned short port() const { return port_; }
  // CPU time the server has used so far, all its threads, in seconds (0 when unknown).
  double CpuSeconds() const;

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
  unsigned short port_ = 0;
};

}  // namespace bench
