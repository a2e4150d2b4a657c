// Connection counting per address.
#include "http/ConnectionGate.h"

#include <sys/resource.h>

namespace server::http {

// Keeps a total and a count per address under one mutex, so a check and its increment cannot be
// split by another thread. TryEnter raises both counts and returns a slot whose deleter calls
// Leave, which lowers them again.
ConnectionGate::ConnectionGate(int maxTotal, int maxPerAddress) : maxTotal_(maxTotal), maxPerAddress_(maxPerAddress) {}

ConnectionSlot ConnectionGate::TryEnter(const std::string& address) {
  {
    std::lock_guard lock(mutex_);
    if (maxTotal_ > 0 && total_ >= static_cast<std::size_t>(maxTotal_)) return nullptr;
    int& mine = perAddress_[address];
    if (maxPerAddress_ > 0 && mine >= maxPerAddress_) {
      if (mine == 0) perAddress_.erase(address);
      return nullptr;
    }
    ++mine;
    ++total_;
  }
  // The slot keeps the gate alive, so it may outlive the listener that handed it out.
  auto self = shared_from_this();
  // The pointer only marks the slot as non-null; the deleter ignores it and runs once, when the
  // last copy goes.
  return ConnectionSlot(static_cast<const void*>(this), [self, address](const void*) { self->Leave(address); });
}

void ConnectionGate::Leave(const std::string& address) {
  std::lock_guard lock(mutex_);
  --total_;
  auto it = perAddress_.find(address);
  // Dropping the entry at zero keeps the map to addresses with open connections.
  if (it != perAddress_.end() && --it->second <= 0) perAddress_.erase(it);
}

std::size_t ConnectionGate::Open() const {
  std::lock_guard lock(mutex_);
  return total_;
}

std::size_t ConnectionGate::OpenFrom(const std::string& address) const {
  std::lock_guard lock(mutex_);
  auto it = perAddress_.find(address);
  return it == perAddress_.end() ? 0 : static_cast<std::size_t>(it->second);
}

int FileLimitForConnections() {
  constexpr rlim_t kReserve = 64;
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
  // 1024 files leave 960 for connections; at 128 or fewer half is kept, so 100 gives 50. Zero
  // means no known limit.
  if (limit.rlim_cur <= kReserve * 2) return static_cast<int>(limit.rlim_cur / 2);
  return static_cast<int>(limit.rlim_cur - kReserve);
}

}  // namespace server::http
