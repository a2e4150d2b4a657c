// Hand-over of finished background work (HTTP answers, socket events) to the main thread.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

// Any thread may Post; the frame loop calls Drain once per frame, on the main thread,
// which runs the posted work in the order it was posted. Work posted while draining
// runs in the next frame, so a handler that posts again cannot starve the frame.
class MainQueue {
 public:
  using Work = std::function<void()>;

  // Thread-safe. May be called from inside a drained handler.
  void Post(Work work);

  // Main thread only. Runs everything posted before this call; returns how many ran.
  std::size_t Drain();

  // Thread-safe snapshot of how many are waiting.
  std::size_t Pending() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Work> pending_;
  std::vector<Work> running_;
};

}  // namespace engine
