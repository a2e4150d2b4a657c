// Pull to refresh.
#include "lobby/PullRefresh.h"

#include <algorithm>

#include "engine/log/DebugLog.h"
#include "engine/runtime/App.h"
#include "engine/ui/Tween.h"

namespace lobby {

// Follows a downward drag with an indicator, then runs a refresh sequence or slides the indicator
// home. Update feeds the touch methods in order of press, move and release, and the release starts
// one of two coroutines. The flags touching_, pulling_, refreshing_ and sliding_ keep these phases
// apart; while refreshing_ is set, new touches are ignored.
void PullRefresh::Awake() {
  if (refreshIndicator != nullptr) {
    start_ = refreshIndicator->rect.anchoredPosition;
    refreshIndicator->SetActive(false);
  }
}

void PullRefresh::Update() {
  const engine::Input& in = app().input();
  // Screen pixels grow downwards; the pull is measured with y up.
  const engine::Vec2 p{in.screenPosition().x, -in.screenPosition().y};
  if (in.PrimaryDown()) TouchBegan(p);
  if (in.PrimaryHeld() && !in.PrimaryDown()) TouchMoved(p);
  // The release frame still applies the last pointer position before ending, unless the press fell
  // in the same frame.
  if (in.PrimaryUp()) {
    if (!in.PrimaryDown()) TouchMoved(p);
    TouchEnded();
  }
}

void PullRefresh::TouchBegan(engine::Vec2 p) {
  if (refreshing_ || touching_) return;
  if (insidePullArea && !insidePullArea(p)) return;
  touching_ = true;
  touchStart_ = p;
}

void PullRefresh::TouchMoved(engine::Vec2 p) {
  if (refreshing_ || !touching_ || refreshIndicator == nullptr) return;
  if (insidePullArea && !insidePullArea(p)) return;
  // With y up, a downward drag gives a positive pull: from screen y 200 to 260 it is -200 - (-260)
  // = 60.
  const float pull = touchStart_.y - p.y;
  // pulling_ latches until release, so dragging back up holds the indicator at 0 instead of hiding
  // it.
  if (!pulling_ && pull > 0) {
    refreshIndicator->SetActive(true);
    pulling_ = true;
  }
  if (pulling_) refreshIndicator->rect.anchoredPosition = {refreshIndicator->rect.anchoredPosition.x,
                                                           std::clamp(pull, 0.0f, pullThreshold)};
}

void PullRefresh::TouchEnded() {
  if (!touching_) return;
  touching_ = false;
  const bool wasPulling = pulling_;
  pulling_ = false;
  if (refreshIndicator == nullptr || refreshing_) return;
  if (wasPulling && refreshIndicator->rect.anchoredPosition.y >= 0) {
    (void)StartCoroutine(Refresh());
  } else if (!sliding_) {
    (void)StartCoroutine(SlideBack());
  }
}

engine::Routine PullRefresh::Refresh() {
  refreshing_ = true;
  const engine::Vec2 at = refreshIndicator->rect.anchoredPosition;
  // The wait below lasts as long as the tween, so spinning starts when the rise ends: 100 units at
  // 50 per second take 2 s.
  const double up = pullThreshold / slideSpeed;
  engine::ui::Tweens(app()).LocalMove(refreshIndicator, {at.x, at.y + pullThreshold}, up)->SetEase(engine::ui::Ease::Linear);
  co_await engine::WaitSeconds{up};
  // refreshDuration acts as a number of full turns: 2 turns at 720 degrees per second last 1 s.
  const double spin = refreshDuration / (rotationSpeed / 360);
  for (double t = 0; t < spin;) {
    co_await engine::NextFrame{};
    // The last step is cut to the time left, so the total turn does not depend on the frame rate.
    const double dt = std::min(time().deltaTime, spin - t);
    t += dt;
    if (rotatingImage != nullptr) rotatingImage->rect.rotation -= static_cast<float>(rotationSpeed * dt);
  }
  engine::Log().Line("Refresh function called");
  if (refresh) refresh();
  // Awaited before refreshing_ clears, so no touch can grab the indicator on its way home.
  co_await SlideBack();
  refreshing_ = false;
}

engine::Routine PullRefresh::SlideBack() {
  sliding_ = true;
  while (refreshIndicator->rect.anchoredPosition.y > start_.y) {
    auto& pos = refreshIndicator->rect.anchoredPosition;
    pos.y = std::max(start_.y, pos.y - slideSpeed * static_cast<float>(time().deltaTime));
    co_await engine::NextFrame{};
  }
  refreshIndicator->rect.anchoredPosition.y = start_.y;
  refreshIndicator->SetActive(false);
  sliding_ = false;
}

}  // namespace lobby
