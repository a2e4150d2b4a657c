// One day of the calendar strip: its number, what it won, or the countdown to its spin.
#pragma once

#include <string>

#include "engine/runtime/Behaviour.h"

namespace rewards {

class DateBox : public engine::Behaviour {
 public:
  engine::GameObject* dateTxt = nullptr;
  engine::GameObject* moneyTxt = nullptr;
  engine::GameObject* collectObj = nullptr;
  engine::GameObject* spinObj = nullptr;
  engine::GameObject* timerObj = nullptr;
  engine::GameObject* timerTxt = nullptr;
  engine::GameObject* simpleTitleTxt = nullptr;
  bool isTimerOn = false;

 private:
  std::string last_;

 public:

  void Awake() override;
  void Update() override;
  void SpinButtonClick();
};

}  // namespace rewards
