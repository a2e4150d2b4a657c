// Counts open connections, in all and per peer address, and refuses those over the limits.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace server::http {

// A held place; the connection that owns it is counted until the last copy is dropped.
using ConnectionSlot = std::shared_ptr<const void>;

class ConnectionGate : public std::enable_shared_from_this<ConnectionGate> {
 public:
  // 0 or less: no limit of that kind.
  ConnectionGate(int maxTotal, int maxPerAddress);
  // A slot for a new connection from `address`, or nullptr when a limit is reached. Thread-safe.
  ConnectionSlot TryEnter(const std::string& address);
  std::size_t Open() const;
  std::size_t OpenFrom(const std::string& address) const;

 private:
  void Leave(const std::string& address);

  const int maxTotal_;
  const int maxPerAddress_;
  mutable std::mutex mutex_;
  std::size_t total_ = 0;
  std::map<std::string, int> perAddress_;
};

// The process's open-file limit minus a reserve for the database, logs and outgoing calls:
// connections past it would make accept fail instead of being refused.
int FileLimitForConnections();

}  // namespace server::http
