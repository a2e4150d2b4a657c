// Named animation states switched by triggers; it keeps the state, the renderer shows it.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/Behaviour.h"
#include "engine/ui/Event.h"

namespace engine::ui {

struct AnimatorState {
  double duration = 0;  // seconds of game time; 0: holds until left
  std::string next;     // entered when the duration has run out ("" stays)
};

struct AnimatorTransition {
  std::string trigger;
  std::string from;  // "" or "*": from any state
  std::string to;
};

// Triggers are kept until a transition takes them (like a latch); Play jumps directly.
// Time runs in Update (game time), so a time scale of 0 holds the animation too.
class Animator : public Behaviour {
 public:
  // Defines the states and transitions; enters `initial`. Main thread.
  void Define(std::map<std::string, AnimatorState, std::less<>> states,
              std::vector<AnimatorTransition> transitions, std::string initial);

  // Latches a trigger and takes a matching transition at once if there is one.
  void SetTrigger(std::string_view trigger);
  void ResetTrigger(std::string_view trigger) { triggers_.erase(std::string(trigger)); }
  bool IsTriggerSet(std::string_view trigger) const { return triggers_.count(std::string(trigger)) > 0; }
  // Enters a state from its start (an unknown name is entered as a state without end).
  void Play(std::string_view state);
  void SetBool(std::string_view name, bool value) { bools_[std::string(name)] = value; }
  bool GetBool(std::string_view name) const;

  const std::string& currentState() const { return state_; }
  bool IsInState(std::string_view state) const { return state_ == state; }
  bool HasState(std::string_view state) const { return states_.find(state) != states_.end(); }
  // 0..1 through the current state's duration (1 for states without one).
  double normalizedTime() const;
  // Every trigger ever set, in order (for tests and logs).
  const std::vector<std::string>& triggerHistory() const { return history_; }
  // Runs with the state's name when a timed state ends.
  Event<const std::string&> onStateEnd;

  void Update() override;

 private:
  bool TakeTransition();
  std::map<std::string, AnimatorState, std::less<>> states_;
  std::vector<AnimatorTransition> transitions_;
  std::set<std::string> triggers_;
  std::map<std::string, bool, std::less<>> bools_;
  std::vector<std::string> history_;
  std::string state_;
  double elapsed_ = 0;
  bool ended_ = false;
};

}  // namespace engine::ui
