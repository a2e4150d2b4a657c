// Listener lists of UI parts (click, value changed, end edit).
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine::ui {

// Listeners run in the order they were added, over a snapshot: one added while the
// event runs first hears the next one; one removed while it runs is not called.
template <typename... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;
  using Id = std::uint64_t;

  // Adds a listener; the id removes it again. Main thread.
  Id AddListener(Listener fn) {
    listeners_.push_back({next_, std::move(fn)});
    return next_++;
  }
  void RemoveListener(Id id) {
    for (auto& l : listeners_)
      if (l.id == id) l.fn = nullptr;
    Compact();
  }
  void RemoveAllListeners() {
    for (auto& l : listeners_) l.fn = nullptr;
    Compact();
  }
  std::size_t listenerCount() const {
    std::size_t n = 0;
    for (const auto& l : listeners_) n += l.fn != nullptr;
    return n;
  }
  // Calls every listener present when the call starts.
  void Invoke(Args... args) {
    ++depth_;
    const std::size_t n = listeners_.size();
    for (std::size_t i = 0; i < n && i < listeners_.size(); ++i) {
      if (!listeners_[i].fn) continue;
      auto fn = listeners_[i].fn;  // the list may change while it runs
      fn(args...);
    }
    --depth_;
    Compact();
  }

 private:
  struct Entry {
    Id id;
    Listener fn;
  };
  void Compact() {
    if (depth_ == 0) std::erase_if(listeners_, [](const Entry& e) { return !e.fn; });
  }
  std::vector<Entry> listeners_;
  Id next_ = 1;
  int depth_ = 0;
};

}  // namespace engine::ui
