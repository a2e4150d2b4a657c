// Routine frames: nesting, waits, and the hand-back from callback APIs.
#include "engine/runtime/Routine.h"

#include <cstdio>
#include <exception>

#include "engine/runtime/App.h"

namespace engine {

namespace detail {

// Runs coroutine frames that may nest, with one core per chain whose leaf is the innermost frame
// and so the one to resume. Awaiting a routine makes the child the leaf, and its end hands control
// back to the parent. Each wait records its kind and limit in the core, which App::RunRoutines
// checks, while external waits are resumed by WakeExternal.
void RoutineCore::Resume() {
  if (running || !leaf || leaf.done()) return;
  running = true;
  wait = WaitKind::None;
  condition = nullptr;
  ++app->resumeDepth_;
  leaf.resume();
  --app->resumeDepth_;
  running = false;
}

void SuspendExternal(Routine::Handle h, std::weak_ptr<RoutineCore>& waiter) {
  RoutineCore* core = h.promise().core;
  core->wait = WaitKind::External;
  // Weak, so a pending callback does not keep a dropped routine alive.
  waiter = core->weak_from_this();
}

void WakeExternal(std::weak_ptr<RoutineCore>& waiter) {
  auto core = waiter.lock();
  waiter.reset();
  if (core && core->Live() && core->wait == WaitKind::External) core->Resume();
}

}  // namespace detail

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  auto& p = h.promise();
  // After a failure the parent is not resumed, so the whole chain ends as done.
  if (p.parent && !p.core->failed) {
    p.core->leaf = p.parent;
    return p.parent;
  }
  p.core->done = true;
  return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
  // A failing sequence ends (its callers with it); the rest of the game goes on.
  core->failed = true;
  try {
    throw;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "routine ended by an exception: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "routine ended by an exception\n");
  }
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
  auto& child = h_.promise();
  child.core = parent.promise().core;
  child.parent = parent;
  child.core->leaf = h_;
  return h_;
}

namespace {
detail::RoutineCore& Suspend(Routine::Handle h, detail::WaitKind kind) {
  detail::RoutineCore& core = *h.promise().core;
  core.wait = kind;
  // Stamped so that RunRoutines leaves the routine alone until a later frame.
  core.frame = core.app->time().frameCount;
  return core;
}
}  // namespace

void WaitSeconds::await_suspend(Routine::Handle h) const {
  auto& core = Suspend(h, detail::WaitKind::Seconds);
  // Counted in scaled game time, unlike WaitRealtime, so it stands still at time scale 0.
  core.until = core.app->gameTime_ + seconds;
}

void WaitRealtime::await_suspend(Routine::Handle h) const {
  auto& core = Suspend(h, detail::WaitKind::Realtime);
  core.until = core.app->time().unscaledTime + seconds;
}

void NextFrame::await_suspend(Routine::Handle h) const { Suspend(h, detail::WaitKind::NextFrame); }

void WaitUntil::await_suspend(Routine::Handle h) {
  auto& core = Suspend(h, detail::WaitKind::Until);
  core.condition = std::move(condition);
}

}  // namespace engine
