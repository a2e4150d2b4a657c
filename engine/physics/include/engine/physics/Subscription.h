// A listener registration that removes itself when dropped.
#pragma once

#include <functional>
#include <utility>

namespace engine::physics {

// Holds one undo callback and runs it at most once: on Reset, on destruction, or when another
// subscription is assigned over it. Moving hands the callback on and leaves the source empty.
class [[nodiscard]] Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> undo) : undo_(std::move(undo)) {}
  ~Subscription() { Reset(); }
  Subscription(Subscription&& o) noexcept : undo_(std::exchange(o.undo_, nullptr)) {}
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      Reset();
      undo_ = std::exchange(o.undo_, nullptr);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;

  void Reset() {
    // undo_ is emptied before the call, so a Reset from inside the callback does nothing.
    if (undo_) std::exchange(undo_, nullptr)();
  }

 private:
  std::function<void()> undo_;
};

}  // namespace engine::physics
