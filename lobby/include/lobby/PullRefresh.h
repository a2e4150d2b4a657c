// Pull to refresh on the home view: pull down, let go, a spinning indicator, then a refresh.
#pragma once

#include <functional>

#include "engine/runtime/Behaviour.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Input.h"

namespace lobby {

class PullRefresh : public engine::Behaviour {
 public:
  float pullThreshold = 100;   // units
  float refreshDuration = 2;   // seconds of spinning at one turn per second
  float rotationSpeed = 360;   // degrees per second
  float slideSpeed = 500;      // units per second

  // Both given at creation, so Awake finds the indicator's layout position.
  PullRefresh(engine::GameObject* indicator, engine::GameObject* rotating)
      : refreshIndicator(indicator), rotatingImage(rotating) {}

  engine::GameObject* refreshIndicator;  // starts hidden at its layout position
  engine::GameObject* rotatingImage;
  // Whether a point (y up) lies in the pull area; null: everywhere.
  std::function<bool(engine::Vec2)> insidePullArea;
  // The refresh itself (the lobby's RefreshButtonClick).
  std::function<void()> refresh;

  bool isRefreshing() const { return refreshing_; }
  bool isPulling() const { return pulling_; }

  void Awake() override;
  // Follows the app's primary pointer (screen pixels, y down).
  void Update() override;

  // Touch phases in units with y up; the pointer layer or a test calls them.
  void TouchBegan(engine::Vec2 p);
  void TouchMoved(engine::Vec2 p);
  void TouchEnded();

 private:
  engine::Routine Refresh();
  engine::Routine SlideBack();

  engine::Vec2 start_;       // the indicator's layout position
  engine::Vec2 touchStart_;
  bool touching_ = false, pulling_ = false, refreshing_ = false, sliding_ = false;
};

}  // namespace lobby
