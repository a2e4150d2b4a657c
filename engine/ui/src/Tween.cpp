// Easing curves, tween stepping and the per-app tweener.
#include "engine/ui/Tween.h"

#include <cmath>
#include <numbers>

#include "engine/ui/Geometry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine::ui {

// The ends are returned exactly, so a finished tween lands on its target without rounding error.
// In between, the Back curves leave the range: InBack at 0.5 is about -0.09, so `apply` must
// accept fractions below 0 and above 1.
float Evaluate(Ease ease, float t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  constexpr float pi = std::numbers::pi_v<float>;
  constexpr float c1 = 1.70158f;
  constexpr float c3 = c1 + 1;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InSine: return 1 - std::cos(t * pi / 2);
    case Ease::OutSine: return std::sin(t * pi / 2);
    case Ease::InOutSine: return -(std::cos(pi * t) - 1) / 2;
    case Ease::InBack: return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack: return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
    // Four arcs of one parabola, each shifted in t and raised so that they meet at 1. At t = 1 /
    // 2.75 the first gives 7.5625 / 7.5625 = 1, and the second starts from 0.25 + 0.75 = 1.
    case Ease::OutBounce: {
      constexpr float n1 = 7.5625f, d1 = 2.75f;
      if (t < 1 / d1) return n1 * t * t;
      if (t < 2 / d1) { t -= 1.5f / d1; return n1 * t * t + 0.75f; }
      if (t < 2.5f / d1) { t -= 2.25f / d1; return n1 * t * t + 0.9375f; }
      t -= 2.625f / d1;
      return n1 * t * t + 0.984375f;
    }
  }
  return t;
}

// Reads the target's lifetime token at once, so target must not be null; Tweener::Add checks that.
Tween::Tween(Node* target, double duration, Apply apply)
    : target_(target), targetAlive_(target->lifetime().Token()), duration_(duration), apply_(std::move(apply)) {}

// Asks the token and never touches target_, which may dangle. An expired token and a false flag
// both mean the node is gone.
bool Tween::TargetAlive() const {
  auto alive = targetAlive_.lock();
  return alive && *alive;
}

void Tween::Kill(bool complete) {
  if (finished_) return;
  // Set before the callbacks, so a Kill from inside the completion returns at once and the
  // completion cannot run twice.
  finished_ = true;
  if (complete && TargetAlive()) {
    // Killed during its delay, the tween has no start values yet; they are needed because apply_
    // blends from them.
    if (!started_ && begin_) begin_();
    // An even number of Yoyo runs ends back at the start: 2 loops finish at 0, 3 at 1. An endless
    // tween jumps to 1.
    apply_(loopType_ == LoopType::Yoyo && loops_ > 0 && loops_ % 2 == 0 ? 0.0f : 1.0f);
    if (onComplete_) onComplete_();
  }
}

bool Tween::Step(double dt) {
  if (finished_) return false;
  if (!TargetAlive()) {
    finished_ = true;  // the node went: no callback
    return false;
  }
  if (delay_ > 0) {
    delay_ -= dt;
    if (delay_ > 0) return true;
    // The part of the frame beyond the delay counts for the tween: 0.1 s of delay left and a frame
    // of 0.25 s give a first step of 0.15 s.
    dt = -delay_;
    delay_ = 0;
  }
  if (!started_) {
    started_ = true;
    if (begin_) begin_();
  }
  elapsed_ += dt;
  // One long frame can finish several runs. With duration 1, 3 loops and elapsed_ 2.5, two ends
  // are applied and 0.5 stays for the third run. A zero duration returns inside the loop, so the
  // division below does not meet it.
  while (elapsed_ >= duration_) {
    const bool backward = loopType_ == LoopType::Yoyo && run_ % 2 == 1;
    apply_(backward ? 0.0f : 1.0f);
    ++run_;
    // Checked after the run is counted, so 0 loops act like 1; a negative count never ends here.
    if (loops_ >= 0 && run_ >= loops_) {
      finished_ = true;
      if (onComplete_) onComplete_();
      return false;
    }
    if (duration_ <= 0) return true;  // an endless zero-length loop: once per frame
    elapsed_ -= duration_;
    if (loopType_ == LoopType::Restart) apply_(0.0f);
  }
  const float t = static_cast<float>(elapsed_ / duration_);
  const bool backward = loopType_ == LoopType::Yoyo && run_ % 2 == 1;
  // A backward run plays the curve in reverse, so each turn joins without a jump.
  apply_(Evaluate(ease_, backward ? 1 - t : t));
  return true;
}

// ---------------------------------------------------------------- tweener

namespace {
float Lerp(float a, float b, float t) { return a + (b - a) * t; }
Vec2 Lerp(Vec2 a, Vec2 b, float t) { return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t)}; }
Color Lerp(Color a, Color b, float t) { return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)}; }
}  // namespace

// Gives null for a null or destroyed node, so callers must be sure of the node before chaining
// settings. A negative duration becomes 0, which reaches the target in the first step after any
// delay.
TweenRef Tweener::Add(Node* node, double duration, Tween::Apply apply, std::function<void()> begin) {
  if (node == nullptr || node->destroyed()) return nullptr;
  // make_shared cannot reach the private constructor; Tweener can, as a friend.
  TweenRef t(new Tween(node, duration < 0 ? 0 : duration, std::move(apply)));
  t->begin_ = std::move(begin);
  tweens_.push_back(t);
  return t;
}

TweenRef Tweener::Move(Node* node, Vec2 to, double duration) {
  // Shared by both lambdas: `begin` fills it when the delay is over and `apply` reads it on every
  // step. The raw node pointer holds because Tween checks the lifetime token before calling
  // either.
  auto from = std::make_shared<Vec2>();
  // Set in root space on every step, so the path holds even while the parent moves.
  return Add(node, duration, [node, from, to](float e) { SetWorldPosition(*node, Lerp(*from, to, e)); },
             [node, from] { *from = WorldPosition(*node); });
}

TweenRef Tweener::LocalMove(Node* node, Vec2 to, double duration) {
  auto from = std::make_shared<Vec2>();
  return Add(node, duration, [node, from, to](float e) { node->rect.anchoredPosition = Lerp(*from, to, e); },
             [node, from] { *from = node->rect.anchoredPosition; });
}

TweenRef Tweener::Scale(Node* node, Vec2 to, double duration) {
  auto from = std::make_shared<Vec2>();
  return Add(node, duration, [node, from, to](float e) { node->rect.scale = Lerp(*from, to, e); },
             [node, from] { *from = node->rect.scale; });
}

TweenRef Tweener::Rotate(Node* node, float to, double duration) {
  auto from = std::make_shared<float>();
  return Add(node, duration, [node, from, to](float e) { node->rect.rotation = Lerp(*from, to, e); },
             [node, from] { *from = node->rect.rotation; });
}

// Image and Text keep separate start colours and meet at `to`; a node with just one of them tweens
// that one.
TweenRef Tweener::Colour(Node* node, Color to, double duration) {
  struct Start { Color image, text; };
  auto from = std::make_shared<Start>();
  return Add(
      node, duration,
      [node, from, to](float e) {
        if (auto* i = node->GetComponent<Image>()) i->tint = Lerp(from->image, to, e);
        if (auto* t = node->GetComponent<Text>()) t->color = Lerp(from->text, to, e);
      },
      [node, from] {
        if (auto* i = node->GetComponent<Image>()) from->image = i->tint;
        if (auto* t = node->GetComponent<Text>()) from->text = t->color;
      });
}

// Writes alpha alone, so r, g and b can be changed by other code meanwhile.
TweenRef Tweener::Fade(Node* node, float toAlpha, double duration) {
  struct Start { float image = 1, text = 1; };
  auto from = std::make_shared<Start>();
  return Add(
      node, duration,
      [node, from, toAlpha](float e) {
        if (auto* i = node->GetComponent<Image>()) i->tint.a = Lerp(from->image, toAlpha, e);
        if (auto* t = node->GetComponent<Text>()) t->color.a = Lerp(from->text, toAlpha, e);
      },
      [node, from] {
        if (auto* i = node->GetComponent<Image>()) from->image = i->tint.a;
        if (auto* t = node->GetComponent<Text>()) from->text = t->color.a;
      });
}

// `from` is fixed at creation, so no start capture is needed; owner only bounds the tween's life.
// `set` must hold a function, as calling an empty one throws.
TweenRef Tweener::Value(Node* owner, float from, float to, double duration, std::function<void(float)> set) {
  return Add(owner, duration, [from, to, set = std::move(set)](float e) { set(Lerp(from, to, e)); }, nullptr);
}

int Tweener::Kill(Node* node, bool complete) {
  int n = 0;
  for (std::size_t i = 0; i < tweens_.size(); ++i) {
    // A copy of the reference and an index, not an iterator: a completion may add tweens and
    // reallocate the vector. Killed tweens stay in it, and in count(), until the next Update.
    auto t = tweens_[i];
    if (t->target_ == node && t->active()) {
      t->Kill(complete);
      ++n;
    }
  }
  return n;
}

void Tweener::Update() {
  // The count is taken up front, so tweens added by callbacks take their first step in the next
  // frame.
  const std::size_t n = tweens_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Tween* t = tweens_[i].get();
    if (t->finished_) continue;
    auto keep = tweens_[i];  // a completion may add tweens
    keep->Step(t->unscaled_ ? time().unscaledDeltaTime : time().deltaTime);
  }
  // Removal waits until the loop is over, so that indices stay valid while callbacks run.
  std::erase_if(tweens_, [](const TweenRef& t) { return t->finished_; });
}

// Looks the holder up by name on each call, so the App owns the tweener and no global is kept.
// DontDestroyOnLoad lets it outlast a scene change.
Tweener& Tweens(App& app) {
  GameObject* holder = app.FindRoot("Tweens");
  if (holder == nullptr) {
    holder = app.CreateObject("Tweens");
    DontDestroyOnLoad(holder);
  }
  if (auto* t = holder->GetComponent<Tweener>()) return *t;
  return *holder->AddComponent<Tweener>();
}

}  // namespace engine::ui
