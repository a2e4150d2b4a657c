// Behaviour calls that go through the App that owns the object.
#include "engine/runtime/Behaviour.h"

#include <cassert>

#include "engine/runtime/App.h"

namespace engine {

// Forwards a behaviour's delayed calls and coroutines to the App, reached through its game object.
// The behaviour passes itself as owner, and the App keeps the entries and matches them by that
// owner when they are cancelled, queried or stopped. Calls given by name alone first look up their
// function in methods_.
App& Component::app() const { return gameObject_->app(); }

const Time& Behaviour::time() const { return app().time(); }

std::function<void()> Behaviour::Method(std::string_view name) const {
  auto it = methods_.find(std::string(name));
  if (it == methods_.end()) {
    assert(!"Invoke of a method that was never exposed");
    // With asserts compiled out, an unknown name gives an empty function and the callers then
    // schedule nothing.
    return nullptr;
  }
  return it->second;
}

void Behaviour::Invoke(std::string_view name, double seconds) {
  if (auto fn = Method(name)) app().AddInvoke(this, name, seconds, 0, std::move(fn));
}

void Behaviour::Invoke(std::string_view name, double seconds, std::function<void()> fn) {
  app().AddInvoke(this, name, seconds, 0, std::move(fn));
}

void Behaviour::InvokeRepeating(std::string_view name, double first, double rate) {
  if (auto fn = Method(name)) InvokeRepeating(name, first, rate, std::move(fn));
}

void Behaviour::InvokeRepeating(std::string_view name, double first, double rate,
                                std::function<void()> fn) {
  assert(rate > 0 && "InvokeRepeating needs a positive rate");
  // With asserts compiled out, a rate of zero or less becomes 0, which RunInvokes treats as a
  // single call.
  app().AddInvoke(this, name, first, rate > 0 ? rate : 0, std::move(fn));
}

void Behaviour::CancelInvoke() { app().CancelInvokes(this, {}, true); }
void Behaviour::CancelInvoke(std::string_view name) { app().CancelInvokes(this, name, false); }
bool Behaviour::IsInvoking() const { return app().HasInvoke(this, {}, true); }
bool Behaviour::IsInvoking(std::string_view name) const { return app().HasInvoke(this, name, false); }

Coroutine Behaviour::StartCoroutine(Routine routine) { return app().AddRoutine(this, std::move(routine)); }

void Behaviour::StopCoroutine(const Coroutine& coroutine) {
  // A coroutine whose core is already gone is ignored, and one started by another behaviour does
  // not match this owner.
  if (auto core = coroutine.Lock()) app().StopRoutines(this, core.get());
}

void Behaviour::StopAllCoroutines() { app().StopRoutines(this, nullptr); }

}  // namespace engine
