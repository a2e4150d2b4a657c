// The spin-wheel screen's button and what a spin that stops records and credits.
#pragma once

#include "engine/runtime/Behaviour.h"
#include "engine/ui/PrizeWheel.h"

namespace rewards {

class SpinManager : public engine::Behaviour {
 public:
  static inline SpinManager* Instance = nullptr;

  engine::GameObject* uiSpinButton = nullptr;
  engine::GameObject* uiSpinButtonText = nullptr;
  engine::ui::PrizeWheel* wheel = nullptr;

  void Awake() override;
  void OnDestroy() override;

  void Spin();
  // A spin stopped on `index`: the service credits the reward first; only a credit it accepts
  // is written to the calendar and restarts the countdown.
  static void UserEarnManage(int index);

 private:
  void SpinEnd(int index, const engine::ui::WheelSegment& segment);
};

// Starts the lobby's music again whenever the spin-wheel screen is hidden.
class SpinScreenOff : public engine::Behaviour {
 public:
  void Hidden();
};

// The reward dialog over the lobby.
class SpinDialogPanel : public engine::Behaviour {
 public:
  engine::GameObject* middleTxt = nullptr;
  int earnAmount = 0;

  void Awake() override;
  void Show();
  void BackButtonClick();
};

}  // namespace rewards
