// Liveness tokens: a callback bound to an owner runs only while that owner lives.
#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace engine {

// Held by an owner (a Behaviour, a panel). Callbacks made with Bind check the token
// when they are called and do nothing once the owner has gone. Main thread only.
class Lifetime {
 public:
  Lifetime() : alive_(std::make_shared<bool>(true)) {}
  ~Lifetime() { *alive_ = false; }
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;

  // Ends the owner's life early (before its destructor), e.g. on OnDestroy.
  void End() { *alive_ = false; }
  bool Alive() const { return *alive_; }

  // A weak view for code that must outlive the owner safely.
  std::weak_ptr<bool> Token() const { return alive_; }

  // Wraps fn so that it is skipped once the owner has ended.
  template <typename... Args>
  std::function<void(Args...)> Bind(std::function<void(Args...)> fn) const {
    return [token = Token(), fn = std::move(fn)](Args... args) {
      auto alive = token.lock();
      if (alive && *alive) fn(std::forward<Args>(args)...);
    };
  }

 private:
  std::shared_ptr<bool> alive_;
};

}  // namespace engine
