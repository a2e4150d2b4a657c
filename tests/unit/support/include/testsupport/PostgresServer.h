// A PostgreSQL server for the tests of one process: started on first use on a loopback port in
// a temporary folder (as the unprivileged user "nobody" when the tests run as root, since the
// server refuses root), stopped and removed when the process ends.
#pragma once

#include <string>

namespace testsupport {

class PostgresServer {
 public:
  // The process's server, started on the first call; nullptr when it cannot run here (no
  // server programs, no unprivileged user), and Problem() says why.
  static PostgresServer* Shared();
  static const std::string& Problem();

  // A fresh empty schema of its own; the URL a service opens it by.
  std::string NewDatabaseUrl();
  int port() const { return port_; }

  ~PostgresServer();
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

 private:
  PostgresServer() = default;
  bool Start(std::string* problem);

  std::string dir_;
  int port_ = 0;
  int pid_ = -1;
  int schemas_ = 0;
};

// True when this run keeps the service's store in PostgreSQL: VANTRELO_TEST_STORE=postgresql
// (ctest registers the money and room suites a second time with it).
bool StoreIsPostgres();

}  // namespace testsupport
