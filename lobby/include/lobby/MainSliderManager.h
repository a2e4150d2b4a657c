// Swipe carousels: pages side by side in a window, a swipe of 30 units turns one page and the
// row settles on it; MainSliderManager1 also lights the dot of the page shown.
#pragma once

#include <string>
#include <vector>

#include "engine/runtime/Behaviour.h"
#include "engine/runtime/GameObject.h"

namespace lobby {

class MainSliderManager : public engine::Behaviour {
 public:
  // `window` is the visible window (its width is the page width); `pages` in order.
  MainSliderManager(engine::GameObject* window, std::vector<engine::GameObject*> pages, float otherScale = 0.9f)
      : cartoonWindow(window), introImages(std::move(pages)), scale2(otherScale) {}

  engine::GameObject* cartoonWindow;
  std::vector<engine::GameObject*> introImages;
  float spaceBetweenProfileImages = 30;
  float swipeThrustHold = 30;
  float scale1 = 1, scale2;
  int pageCount = 1;
  std::string side = "right";
  float screenPosition = 0, lastScreenPosition = 0, lerpTimer = 0, lerpPage = 0, dragAmount = 0;
  float mousePositionStartX = 0, mousePositionEndX = 0, wide = 0;
  bool canSwipe = false, startWelcomeScreen = false;
  int mainNo = 0;

  void Start() override;
  void Update() override;
  // The index of the page being shown.
  int CurrentPage() const;

 protected:
  // Runs after the pages are placed each frame.
  virtual void ShowPage(int) {}

 private:
  void PageChange(bool rightward);
};

class MainSliderManager1 : public MainSliderManager {
 public:
  // `dots`: one per page, each with the children "dotOn" and "dotOff".
  MainSliderManager1(engine::GameObject* window, std::vector<engine::GameObject*> pages, std::vector<engine::GameObject*> dots)
      : MainSliderManager(window, std::move(pages), 1.0f), img(std::move(dots)) {}
  std::vector<engine::GameObject*> img;

  void Start() override;

 protected:
  void ShowPage(int page) override;

 private:
  int shown_ = -1;
};

}  // namespace lobby
