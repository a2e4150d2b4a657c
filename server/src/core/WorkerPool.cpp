// Bounded slow-work pool.
#include "core/WorkerPool.h"

#include <algorithm>

#include <boost/asio/post.hpp>

#include "core/Log.h"

namespace server {

// Raised to one before the cast, which would turn a negative count into a huge one.
WorkerPool::WorkerPool(WorkerPoolDef def) : def_(def), pool_(static_cast<std::size_t>(std::max(1, def.threads))) {}

WorkerPool::~WorkerPool() { Stop(); }

bool WorkerPool::TryRun(const std::string& key, std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    if (stopped_ || waiting_ >= def_.maxWaiting) return false;
    std::size_t& mine = perKey_[key];
    if (mine >= def_.maxPerKey) return false;
    // Counted before the post, so a job that ends at once finds its counts in Done.
    ++mine;
    ++waiting_;
  }
  boost::asio::post(pool_, [this, key, job = std::move(job)] {
    try {
      job();
    } catch (const std::exception& e) {
      LogError(std::string("slow job failed: ") + e.what());
    }
    // Reached after a caught exception too, so a failed job gives its place back.
    Done(key);
  });
  return true;
}

void WorkerPool::Done(const std::string& key) {
  std::lock_guard lock(mutex_);
  --waiting_;
  auto it = perKey_.find(key);
  // Keys without jobs are erased, so the map doesn't grow with every address seen.
  if (it != perKey_.end() && --it->second == 0) perKey_.erase(it);
}

void WorkerPool::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    stopped_ = true;
  }
  // Joined without the mutex: jobs still ending need it in Done, and holding it here would
  // deadlock.
  pool_.join();
}

}  // namespace server
