// MainQueue: swap under the lock, run outside it.
#include "engine/runtime/MainQueue.h"

namespace engine {

void MainQueue::Post(Work work) {
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(work));
}

std::size_t MainQueue::Drain() {
  {
    std::lock_guard lock(mutex_);
    running_.swap(pending_);
  }
  const std::size_t count = running_.size();
  for (auto& work : running_) work();
  running_.clear();  // keeps capacity: idle frames allocate nothing
  return count;
}

std::size_t MainQueue::Pending() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

}  // namespace engine
