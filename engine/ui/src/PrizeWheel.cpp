// The prize wheel's pick, spin and placement of its segments.
#include "engine/ui/PrizeWheel.h"

#include <cassert>
#include <cmath>

#include "engine/runtime/GameObject.h"

namespace engine::ui {

namespace {
constexpr double kPi = 3.14159265358979323846;
float Wrap(float a) {
  a = std::fmod(a, 360.0f);
  return a < 0 ? a + 360.0f : a;
}
}  // namespace

int PrizeWheel::Pick(double u) const {
  double total = 0;
  for (const auto& s : segments) total += s.chance > 0 ? s.chance : 0;
  if (segments.empty()) return -1;
  if (total <= 0) return 0;
  double at = u * total;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const double c = segments[i].chance > 0 ? segments[i].chance : 0;
    if (at < c) return static_cast<int>(i);
    at -= c;
  }
  // u just under 1 with rounding: the last segment that has a chance.
  for (std::size_t i = segments.size(); i-- > 0;)
    if (segments[i].chance > 0) return static_cast<int>(i);
  return 0;
}

int PrizeWheel::SegmentAt(float a) const {
  if (segments.empty()) return -1;
  const float width = 360.0f / static_cast<float>(segments.size());
  // Segment i is centred i widths counter-clockwise from the top; turning the wheel by a brings
  // the one centred at -a under the pointer.
  const float under = Wrap(-a + width / 2);
  return static_cast<int>(under / width) % static_cast<int>(segments.size());
}

bool PrizeWheel::Spin(SpinEnd onEnd) {
  if (spinning_ || segments.empty()) return false;
  target_ = Pick(std::uniform_real_distribution<double>(0.0, 1.0)(random_));
  const float width = 360.0f / static_cast<float>(segments.size());
  // Clockwise, whole turns, then on to the chosen segment, somewhere inside it.
  const float offset = std::uniform_real_distribution<float>(-0.35f, 0.35f)(random_) * width;
  const float rest = Wrap(angle_ + width * static_cast<float>(target_) + offset);
  from_ = angle_;
  to_ = angle_ - 360.0f * static_cast<float>(turns) - rest;
  elapsed_ = 0;
  spinning_ = true;
  onEnd_ = std::move(onEnd);
  return true;
}

void PrizeWheel::Awake() { Place(); }

void PrizeWheel::Update() {
  if (!spinning_) return;
  elapsed_ += time().deltaTime;
  const double t = spinSeconds > 0 ? std::min(1.0, elapsed_ / spinSeconds) : 1.0;
  const double eased = 1 - std::pow(1 - t, 3);  // fast at first, slowing to a stop
  angle_ = from_ + static_cast<float>((to_ - from_) * eased);
  Place();
  if (t < 1) return;
  angle_ = Wrap(to_);
  // The segment found under the pointer is the one the draw chose (a check on the arithmetic).
  assert(SegmentAt(angle_) == target_);
  Place();
  spinning_ = false;
  auto done = std::move(onEnd_);
  onEnd_ = nullptr;
  if (done && target_ >= 0) done(target_, segments[static_cast<std::size_t>(target_)]);
}

void PrizeWheel::Place() {
  if (nodes_.size() != segments.size()) {
    nodes_.clear();
    for (std::size_t i = 0; i < segments.size(); ++i)
      nodes_.push_back({gameObject()->FindChild("seg" + std::to_string(i)), gameObject()->FindChild("label" + std::to_string(i))});
  }
  const float width = segments.empty() ? 0 : 360.0f / static_cast<float>(segments.size());
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const float a = angle_ + width * static_cast<float>(i);
    if (auto* seg = nodes_[i].first) seg->rect.rotation = a;
    if (auto* label = nodes_[i].second) {
      const double r = a * kPi / 180;
      label->rect.anchoredPosition = {static_cast<float>(-labelRadius * std::sin(r)),
                                      static_cast<float>(labelRadius * std::cos(r))};
    }
  }
}

}  // namespace engine::ui
