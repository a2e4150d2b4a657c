// The carousels' swipe, settle and page scale, frame by frame on the screen's clock.
#include "lobby/MainSliderManager.h"

#include <algorithm>
#include <cmath>

#include "engine/log/DebugLog.h"
#include "engine/runtime/App.h"

namespace lobby {

namespace {

// Each frame turns the pointer's drag into a strip offset, settles that offset on a page, and
// eases the page in front to one scale and the others to a second. Start must run first, since it
// measures the window that gives the page pitch and opens the gate Update waits for. Update owns
// the drag state and hands a long enough swipe to PageChange, which only picks a new target and
// restarts the settle timer; later frames do the moving. CurrentPage decodes the pageCount and
// side pair, so those two must change together.
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

void MainSliderManager::Start() {
  wide = cartoonWindow != nullptr ? cartoonWindow->rect.size.x : 0;
  for (std::size_t k = 0; k < introImages.size(); ++k)
    if (introImages[k]) introImages[k]->rect.anchoredPosition = {static_cast<float>(k) * (wide + spaceBetweenProfileImages), 0};
  side = "right";
  startWelcomeScreen = true;
}

// pageCount is read by the last direction moved: after "right" it is one past the page in front,
// after "left" it is that page. On page 1 it is thus 2 with "right" and 1 with "left".
int MainSliderManager::CurrentPage() const { return side == "right" ? pageCount - 1 : pageCount; }

void MainSliderManager::Update() {
  if (!startWelcomeScreen || introImages.empty()) return;
  const float dt = static_cast<float>(app().time().deltaTime);
  const float pitch = wide + spaceBetweenProfileImages;
  lerpTimer += dt;
  if (lerpTimer < 0.333f) {
    // lerpPage is a positive distance while the strip moves to negative positions, hence the
    // minus. Because the start point is rewritten each frame, the motion eases out instead of
    // running evenly.
    screenPosition = lastScreenPosition + Clamp01(3 * lerpTimer) * (-lerpPage - lastScreenPosition);
    lastScreenPosition = screenPosition;
  }
  const engine::Input& in = app().input();
  const float x = in.screenPosition().x;
  // As on the phone, a drag anywhere on the screen while the carousel shows swipes it; the drag
  // is measured in screen pixels.
  if (in.PrimaryDown()) {
    canSwipe = true;
    mousePositionStartX = x;
    dragAmount = 0;
  }
  if (in.PrimaryHeld() && canSwipe) {
    dragAmount = x - mousePositionStartX;
    screenPosition = lastScreenPosition + dragAmount;
    if (std::abs(dragAmount) > swipeThrustHold) {
      // Clearing canSwipe limits one press to one page, however far the pointer travels on.
      canSwipe = false;
      lastScreenPosition = screenPosition;
      const int n = static_cast<int>(introImages.size());
      if (pageCount < n || (pageCount == n && dragAmount > 0)) {
        PageChange(dragAmount > 0);
      } else {
        lerpTimer = 0;
      }
    }
  }
  if (in.PrimaryUp()) {
    mousePositionEndX = x;
    if (canSwipe && std::abs(dragAmount) < swipeThrustHold) lerpTimer = 0;
    canSwipe = false;
    dragAmount = 0;
  }
  const int current = CurrentPage();
  // At 0.02 s a frame covers a tenth of the remaining scale gap; the clamp stops a frame over 0.2
  // s from overshooting.
  const float ease = Clamp01(5 * dt);
  for (std::size_t k = 0; k < introImages.size(); ++k) {
    auto* page = introImages[k];
    if (page == nullptr) continue;
    page->rect.anchoredPosition = {screenPosition + static_cast<float>(k) * pitch, page->rect.anchoredPosition.y};
    const float target = static_cast<int>(k) == current ? scale1 : scale2;
    const float s = page->rect.scale.x + (target - page->rect.scale.x) * ease;
    page->rect.scale = {s, s};
  }
  mainNo = current;
  ShowPage(current);
}

void MainSliderManager::PageChange(bool rightward) {
  const float pitch = wide + spaceBetweenProfileImages;
  const int last = static_cast<int>(introImages.size()) - 1;
  if (rightward) {
    if (CurrentPage() <= 0) {
      lerpPage = 0;
    } else {
      // Going back first drops the one-past form. From page 1 with "right", pageCount goes 2, 1,
      // then 0, and the target becomes 0.
      if (side == "right") --pageCount;
      side = "left";
      pageCount = std::max(0, pageCount - 1);
      lerpPage = pitch * static_cast<float>(pageCount);
    }
  } else if (CurrentPage() >= last) {
    lerpPage = pitch * static_cast<float>(last);
  } else {
    if (side == "left") ++pageCount;
    side = "right";
    lerpPage = pitch * static_cast<float>(pageCount);
    ++pageCount;
  }
  lerpTimer = 0;
}

void MainSliderManager1::Start() {
  MainSliderManager::Start();
  ShowPage(0);
}

void MainSliderManager1::ShowPage(int page) {
  // A repeated page returns here, so the dots and the log change only with the page.
  if (page == shown_) return;
  shown_ = page;
  engine::Log().Line("Main no  :", page);
  for (std::size_t k = 0; k < img.size(); ++k) {
    if (img[k] == nullptr) continue;
    if (auto* on = img[k]->FindChild("dotOn")) on->SetActive(static_cast<int>(k) == page);
    if (auto* off = img[k]->FindChild("dotOff")) off->SetActive(static_cast<int>(k) != page);
  }
}

}  // namespace lobby
