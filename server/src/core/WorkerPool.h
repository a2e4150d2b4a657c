// Threads of their own for slow work (PIN hashing), so the I/O threads never wait on it; a
// bounded queue, shared fairly between peer addresses.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include <boost/asio/thread_pool.hpp>

namespace server {

struct WorkerPoolDef {
  int threads = 2;
  std::size_t maxWaiting = 32;   // jobs queued or running in all
  std::size_t maxPerKey = 4;     // jobs queued or running for one key (a peer address)
};

class WorkerPool {
 public:
  explicit WorkerPool(WorkerPoolDef def);
  ~WorkerPool();  // Stop()
  // Queues the job for `key`; false (nothing queued) when a bound is reached. Any thread.
  bool TryRun(const std::string& key, std::function<void()> job);
  // Runs what is queued and joins the threads; later TryRun calls are refused. Idempotent.
  void Stop();

 private:
  void Done(const std::string& key);

  const WorkerPoolDef def_;
  boost::asio::thread_pool pool_;
  std::mutex mutex_;
  bool stopped_ = false;
  std::size_t waiting_ = 0;
  std::map<std::string, std::size_t> perKey_;
};

}  // namespace server
