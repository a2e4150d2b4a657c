// Components and behaviours: the code that lives on an object and gets the frame's calls.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/runtime/Lifetime.h"
#include "engine/runtime/Routine.h"
#include "engine/runtime/Time.h"

namespace engine {

class App;
class GameObject;

// Anything attached to a GameObject (UI parts, behaviours). Created by
// GameObject::AddComponent, destroyed with its object or by Destroy(component).
class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  GameObject* gameObject() const { return gameObject_; }
  App& app() const;
  // True from the moment Destroy was asked for (the memory goes at the end of the frame).
  bool destroyed() const { return destroyed_; }

 private:
  friend class App;
  friend class GameObject;
  GameObject* gameObject_ = nullptr;
  bool destroyed_ = false;
};

// Game code. The frame loop calls, on the main thread:
//   Awake once, when the object is (or first becomes) active in the hierarchy;
//   Start once, before its first Update (and before its first FixedUpdate);
//   FixedUpdate per fixed step and Update per frame, while enabled and active;
//   OnDestroy once when it goes (only if Awake ran);
//   OnApplicationPause / OnApplicationFocus / OnApplicationQuit on the application's notices.
// Delayed calls, routines and callbacks made with Bind belong to the behaviour and
// never run after Destroy was asked for.
class Behaviour : public Component {
 public:
  bool enabled = true;

  virtual void Awake() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  // The program is about to end (before the objects go).
  virtual void OnApplicationQuit() {}

  // Game time of the running app (see Time).
  const Time& time() const;

  // --- Delayed calls by name, in game time (frozen while the time scale is 0) ---

  // Makes `fn` callable by name through Invoke. Any time; replaces an earlier one.
  void Expose(std::string name, std::function<void()> fn) { methods_[std::move(name)] = std::move(fn); }
  // Calls the exposed method `name` after `seconds` of game time, in the delayed-call
  // phase of a later frame (or this frame's, if already due when that phase runs).
  // Asserts when nothing is exposed under the name (debug), does nothing (release).
  void Invoke(std::string_view name, double seconds);
  // Same, with the code given here instead of an exposed method.
  void Invoke(std::string_view name, double seconds, std::function<void()> fn);
  // First call after `first` seconds, then every `rate` seconds (rate > 0).
  void InvokeRepeating(std::string_view name, double first, double rate);
  void InvokeRepeating(std::string_view name, double first, double rate, std::function<void()> fn);
  // Cancels pending calls of this behaviour: all of them, or those of one name.
  void CancelInvoke();
  void CancelInvoke(std::string_view name);
  bool IsInvoking() const;
  bool IsInvoking(std::string_view name) const;

  // --- Routines ---

  // Runs `routine` at once up to its first wait, then from the routine phase of each
  // frame; it is destroyed with this behaviour. Main thread.
  Coroutine StartCoroutine(Routine routine);
  // Stops one routine / all routines of this behaviour; a routine stopping itself
  // runs on to its next wait and ends there.
  void StopCoroutine(const Coroutine& coroutine);
  void StopAllCoroutines();

  // --- Callbacks that die with the behaviour ---

  const Lifetime& lifetime() const { return lifetime_; }
  // Wraps a callable so it is skipped once this behaviour is destroyed (e.g. an HTTP
  // answer handler, or work posted through MainQueue).
  template <typename F>
  auto Bind(F fn) const {
    return [token = lifetime_.Token(), fn = std::move(fn)](auto&&... args) {
      auto alive = token.lock();
      if (alive && *alive) fn(std::forward<decltype(args)>(args)...);
    };
  }

 private:
  friend class App;
  std::function<void()> Method(std::string_view name) const;

  Lifetime lifetime_;
  std::unordered_map<std::string, std::function<void()>> methods_;
  bool awoken_ = false;
  bool started_ = false;
};

}  // namespace engine
