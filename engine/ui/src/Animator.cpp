// Animator states: triggers latch until a transition takes them; timed states move on.
#include "engine/ui/Animator.h"

namespace engine::ui {

void Animator::Define(std::map<std::string, AnimatorState, std::less<>> states,
                      std::vector<AnimatorTransition> transitions, std::string initial) {
  states_ = std::move(states);
  transitions_ = std::move(transitions);
  triggers_.clear();
  Play(initial);
}

// A trigger that no transition can take yet stays latched; each Update tries it again, so it may
// act in a later state.
void Animator::SetTrigger(std::string_view trigger) {
  history_.emplace_back(trigger);
  triggers_.insert(std::string(trigger));
  TakeTransition();
}

// Takes at most one transition per call: the first in list order whose trigger is latched and
// whose `from` is empty, "*" or the current state. Only that trigger is spent.
bool Animator::TakeTransition() {
  for (const auto& t : transitions_) {
    if (triggers_.count(t.trigger) == 0) continue;
    if (!t.from.empty() && t.from != "*" && t.from != state_) continue;
    triggers_.erase(t.trigger);
    Play(t.to);
    return true;
  }
  return false;
}

void Animator::Play(std::string_view state) {
  state_ = std::string(state);
  elapsed_ = 0;
  ended_ = false;
}

bool Animator::GetBool(std::string_view name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

double Animator::normalizedTime() const {
  auto it = states_.find(state_);
  if (it == states_.end() || it->second.duration <= 0) return 1;
  const double t = elapsed_ / it->second.duration;
  return t > 1 ? 1 : t;
}

void Animator::Update() {
  elapsed_ += time().deltaTime;
  auto it = states_.find(state_);
  if (!ended_ && it != states_.end() && it->second.duration > 0 && elapsed_ >= it->second.duration) {
    // Copied because Play overwrites state_. Listeners get the ended state's name when the next
    // state is already playing.
    const std::string ended = state_;
    const std::string next = it->second.next;
    // Without a next state this flag keeps the end from being reported again every frame.
    ended_ = true;
    if (!next.empty()) Play(next);
    onStateEnd.Invoke(ended);
  }
  TakeTransition();
}

}  // namespace engine::ui
