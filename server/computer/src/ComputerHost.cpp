// The host's thread: every 20 ms each hosted match catches up with the wall clock.
#include "computer/ComputerHost.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "HostedMatch.h"

namespace computer {

// Runs all hosted matches on one thread and lets other threads add matches, count them or stop the
// host. The mutex guards the match list and the stopping flag, and the condition variable wakes
// the loop for a first match or for the stop. The loop works on a copy of the list, reports
// finished matches and then drops them.
struct ComputerHost::Impl {
  explicit Impl(ComputerHostDef d) : def(std::move(d)) {}

  void Run() {
    std::unique_lock lock(mutex);
    while (!stopping) {
      if (matches.empty()) {
        wake.wait(lock, [&] { return stopping || !matches.empty(); });
        continue;
      }
      // The copy shares ownership, so matches can step and report with the mutex free and Host or
      // Running need not wait for them.
      std::vector<std::shared_ptr<HostedMatch>> now = matches;
      lock.unlock();
      const auto at = std::chrono::steady_clock::now();
      std::vector<std::shared_ptr<HostedMatch>> over;
      for (const auto& m : now) {
        if (!m->Advance(at)) over.push_back(m);
      }
      for (const auto& m : over) {
        // A match can end without a result, as when it never began; it is then dropped unreported.
        if (m->result() && def.result) def.result(*m->result());
      }
      lock.lock();
      for (const auto& m : over) std::erase(matches, m);
      // Counted from the start of the pass: after 7 ms of work about 13 ms are left, after 25 ms
      // none. A new match does not cut this wait short.
      wake.wait_until(lock, at + std::chrono::milliseconds(20), [&] { return stopping; });
    }
  }

  ComputerHostDef def;
  mutable std::mutex mutex;
  std::condition_variable wake;
  std::vector<std::shared_ptr<HostedMatch>> matches;
  bool stopping = false;
  std::thread thread;
};

ComputerHost::ComputerHost(ComputerHostDef def) : impl_(std::make_shared<Impl>(std::move(def))) {
  // The thread holds a plain pointer, so it must be joined before impl_ goes.
  impl_->thread = std::thread([impl = impl_.get()] { impl->Run(); });
}

ComputerHost::~ComputerHost() { Stop(); }

Ear ComputerHost::Host(HostedMatchDef def, Say say) {
  std::lock_guard lock(impl_->mutex);
  if (impl_->stopping || static_cast<int>(impl_->matches.size()) >= impl_->def.maxMatches) return {};
  auto match = std::make_shared<HostedMatch>(std::move(def), std::move(say), impl_->def.log);
  impl_->matches.push_back(match);
  impl_->wake.notify_all();
  // The room may outlive the match: the ear holds it weakly.
  return [weak = std::weak_ptr<HostedMatch>(match)](const std::string& ev, const nlohmann::ordered_json& data) {
    if (auto m = weak.lock()) m->Hear(ev, data);
  };
}

void ComputerHost::Stop() {
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->stopping && !impl_->thread.joinable()) return;
    impl_->stopping = true;
  }
  impl_->wake.notify_all();
  // Joined with the mutex free, since Run must take it again to see the flag. Calling Stop from
  // the result callback would make the thread join itself.
  if (impl_->thread.joinable()) impl_->thread.join();
  std::lock_guard lock(impl_->mutex);
  impl_->matches.clear();
}

std::size_t ComputerHost::Running() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->matches.size();
}

}  // namespace computer
