// A registration that undoes itself when dropped (hooks, listeners).
#pragma once

#include <functional>
#include <utility>

namespace engine {

class [[nodiscard]] Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> undo) : undo_(std::move(undo)) {}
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
  ~Subscription() { Reset(); }

  // Undoes the registration now; later calls do nothing.
  void Reset() {
    if (auto undo = std::exchange(undo_, nullptr)) undo();
  }
  explicit operator bool() const { return static_cast<bool>(undo_); }

 private:
  std::function<void()> undo_;
};

}  // namespace engine
