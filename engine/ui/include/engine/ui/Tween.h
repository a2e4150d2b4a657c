// Tweens: a property of a node moving to a target over time, with easing, delay,
// loops and a completion callback. A tween dies silently with its node.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/runtime/App.h"
#include "engine/ui/Node.h"

namespace engine::ui {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, InSine, OutSine, InOutSine, InBack, OutBack, OutBounce };
// Eased fraction for t in 0..1 (Ease(0) = 0, Ease(1) = 1 for every curve).
float Evaluate(Ease ease, float t);

enum class LoopType { Restart, Yoyo };

class Tween {
 public:
  // Settings; each returns the tween for chaining. Set them right after creating it.
  Tween& SetEase(Ease ease) { ease_ = ease; return *this; }
  Tween& SetDelay(double seconds) { delay_ = seconds; return *this; }
  // `loops` runs in all (-1: for ever, no completion); Yoyo goes back on every other run.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart) { loops_ = loops; loopType_ = type; return *this; }
  // Real time instead of game time (keeps running while the time scale is 0).
  Tween& SetUnscaled(bool unscaled = true) { unscaled_ = unscaled; return *this; }
  Tween& OnComplete(std::function<void()> fn) { onComplete_ = std::move(fn); return *this; }

  // Stops it; with `complete` it first jumps to the end and runs the completion.
  void Kill(bool complete = false);
  bool active() const { return !finished_; }
  Node* target() const { return target_; }

 private:
  friend class Tweener;
  using Apply = std::function<void(float eased)>;
  Tween(Node* target, double duration, Apply apply);
  // Advances; returns false once finished.
  bool Step(double dt);
  bool TargetAlive() const;

  Node* target_;
  std::weak_ptr<bool> targetAlive_;
  double duration_;
  Apply apply_;
  Ease ease_ = Ease::OutQuad;
  double delay_ = 0;
  int loops_ = 1;
  LoopType loopType_ = LoopType::Restart;
  bool unscaled_ = false;
  std::function<void()> onComplete_;
  double elapsed_ = 0;
  int run_ = 0;
  bool started_ = false;
  bool finished_ = false;
  std::function<void()> begin_;  // captures start values when the delay is over
};

using TweenRef = std::shared_ptr<Tween>;

// Runs the tweens of one App in its Update (it lives on a persistent root object
// "Tweens"; get it with Tweens(app)). Tweens start from the property's value at the end
// of their delay. Main thread only.
class Tweener : public Behaviour {
 public:

  // Pivot position in root space / anchoredPosition / scale / rotation (degrees).
  TweenRef Move(Node* node, Vec2 to, double duration);
  TweenRef LocalMove(Node* node, Vec2 to, double duration);
  TweenRef Scale(Node* node, Vec2 to, double duration);
  TweenRef Rotate(Node* node, float toDegrees, double duration);
  // Alpha / colour of the node's Image and Text.
  TweenRef Fade(Node* node, float toAlpha, double duration);
  TweenRef Colour(Node* node, Color to, double duration);
  // A plain number handed to `set` each frame (on `owner`'s life).
  TweenRef Value(Node* owner, float from, float to, double duration, std::function<void(float)> set);
  // Kills the node's tweens (without completion); returns how many.
  int Kill(Node* node, bool complete = false);
  std::size_t count() const { return tweens_.size(); }

  void Update() override;

 private:
  TweenRef Add(Node* node, double duration, Tween::Apply apply, std::function<void()> begin);
  std::vector<TweenRef> tweens_;
};

// The app's tweener, made on first use.
Tweener& Tweens(App& app);

}  // namespace engine::ui
