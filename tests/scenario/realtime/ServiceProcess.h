// The reference service as a child process on a free loopback port, and blocking calls to it.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "testsupport/ChildProcess.h"

namespace roomscenario {

using testsupport::ChildProcess;

// vantrelo-server --db <tmp> --sandbox --seed --port 0 --wait-seconds 2; in a PostgreSQL run
// (VANTRELO_TEST_STORE=postgresql) --db names a fresh schema of the process's PostgreSQL server.
class Service {
 public:
  explicit Service(const std::string& binary);
  ~Service();
  bool ok() const { return port_ != 0; }
  // Why this run cannot have a service here (no PostgreSQL server); empty otherwise.
  const std::string& skipped() const { return problem_; }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  ChildProcess process_;
  std::string db_;
  std::string problem_;
  int port_ = 0;
};

struct Answer {
  long status = 0;
  nlohmann::json body;
};

// Blocking HTTP on a worker of its own (at most 10 s a call).
Answer HttpGet(const std::string& url, const std::string& token = {});
Answer HttpForm(const std::string& url, const std::vector<std::pair<std::string, std::string>>& fields,
                const std::string& token = {});

struct Account {
  std::string playerId, token;
};
// Signs a phone in through the sandbox code; empty on failure.
Account SignIn(const std::string& base, const std::string& phone);
// The profile's wallet numbers: balance, deposit, winings, bonus (rupees).
struct Wallet {
  double deposit = 0, winings = 0, bonus = 0;
};
std::optional<Wallet> ReadWallet(const std::string& base, const std::string& token);

}  // namespace roomscenario
