// Step sequences: C++20 coroutines owned by a behaviour and resumed by the frame loop.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace engine {

class App;

namespace detail {

enum class WaitKind { None, Seconds, Realtime, NextFrame, Until, External };

// One running sequence: owns the outermost coroutine frame; `leaf` is the innermost
// nested routine, the one that is suspended. Shared so that a resumption in progress
// keeps it alive even if its owner is destroyed meanwhile.
struct RoutineCore : std::enable_shared_from_this<RoutineCore> {
  App* app = nullptr;
  const void* owner = nullptr;      // the Behaviour, for StopCoroutine/StopAllCoroutines
  std::weak_ptr<bool> ownerAlive;   // the owner's Lifetime token
  std::coroutine_handle<> top;
  std::coroutine_handle<> leaf;
  WaitKind wait = WaitKind::None;
  double until = 0;
  std::uint64_t frame = 0;          // frame in which it suspended
  std::function<bool()> condition;
  bool done = false;
  bool stopped = false;
  bool running = false;
  bool failed = false;

  RoutineCore() = default;
  RoutineCore(const RoutineCore&) = delete;
  RoutineCore& operator=(const RoutineCore&) = delete;
  ~RoutineCore() {
    if (top) top.destroy();
  }
  bool Live() const {
    auto alive = ownerAlive.lock();
    return !done && !stopped && alive && *alive;
  }
  // Main thread. Runs the sequence up to its next wait (or its end).
  void Resume();
};

}  // namespace engine::detail
}  // namespace engine

namespace engine {

// The return type of a step sequence: `Routine Blink() { ...; co_await WaitSeconds(1); ... }`.
// Start it with Behaviour::StartCoroutine; it runs at once up to its first wait. Inside a
// routine, `co_await Other()` runs another routine to its end as one step.
class [[nodiscard]] Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    detail::RoutineCore* core = nullptr;
    std::coroutine_handle<> parent;
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
  Routine& operator=(Routine&&) = delete;
  Routine(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }

  // Nested use: runs this routine inside the awaiting one, in its core.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept;
  void await_resume() const noexcept {}

  // Hands the frame over (used by StartCoroutine).
  Handle Release() { return std::exchange(h_, nullptr); }

 private:
  explicit Routine(Handle h) : h_(h) {}
  Handle h_;
};

// A started routine, for StopCoroutine. Does not keep it alive.
class Coroutine {
 public:
  Coroutine() = default;
  explicit Coroutine(std::weak_ptr<detail::RoutineCore> core) : core_(std::move(core)) {}
  // True while it has not finished, been stopped or lost its owner.
  bool Running() const {
    auto c = core_.lock();
    return c && c->Live();
  }
  std::shared_ptr<detail::RoutineCore> Lock() const { return core_.lock(); }

 private:
  std::weak_ptr<detail::RoutineCore> core_;
};

// Awaitables. Each resumes in the routine phase of a later frame, never the same one.

// Waits this many seconds of game time (stands still while the time scale is 0).
struct WaitSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Waits this many seconds of real time (not scaled).
struct WaitRealtime {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Waits for the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Waits until the condition holds; checked once per frame from the next frame on.
struct WaitUntil {
  std::function<bool()> condition;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

namespace detail {
void SuspendExternal(Routine::Handle h, std::weak_ptr<RoutineCore>& waiter);
// Resumes the waiter (if any and still owned by a live behaviour).
void WakeExternal(std::weak_ptr<RoutineCore>& waiter);

template <typename T>
struct PromiseState {
  std::optional<T> value;
  std::weak_ptr<RoutineCore> waiter;
  bool IsFulfilled() const { return value.has_value(); }
  T Take() { return std::move(*value); }
};
template <>
struct PromiseState<void> {
  bool fulfilled = false;
  std::weak_ptr<RoutineCore> waiter;
  bool IsFulfilled() const { return fulfilled; }
  void Take() {}
};
}  // namespace detail

// A value some callback API will deliver later, that a routine can `co_await`:
//   Promise<Answer> p; http.Get(url, [p](Answer a) { p.Fulfil(std::move(a)); });
//   Answer a = co_await p;
// The waiting routine resumes inside Fulfil, so answers are taken in the order they
// arrive. If the owning behaviour is gone by then, nothing resumes. Main thread only;
// a worker thread posts the Fulfil through MainQueue. Copies share one state.
template <typename T = void>
class Promise {
 public:
  Promise() : state_(std::make_shared<detail::PromiseState<T>>()) {}

  // Stores the value and resumes the waiter; a second fulfilment is ignored.
  template <typename U = T>
    requires(!std::is_void_v<U>)
  void Fulfil(U value) const {
    if (state_->IsFulfilled()) return;
    state_->value.emplace(std::move(value));
    detail::WakeExternal(state_->waiter);
  }
  template <typename U = T>
    requires std::is_void_v<U>
  void Fulfil() const {
    if (state_->fulfilled) return;
    state_->fulfilled = true;
    detail::WakeExternal(state_->waiter);
  }
  bool IsFulfilled() const { return state_->IsFulfilled(); }

  struct Awaiter {
    std::shared_ptr<detail::PromiseState<T>> state;
    bool await_ready() const noexcept { return state->IsFulfilled(); }
    void await_suspend(Routine::Handle h) const { detail::SuspendExternal(h, state->waiter); }
    T await_resume() const { return state->Take(); }
  };
  // Awaiting takes the value (move); await a promise once.
  Awaiter operator co_await() const { return Awaiter{state_}; }

 private:
  std::shared_ptr<detail::PromiseState<T>> state_;
};

}  // namespace engine
