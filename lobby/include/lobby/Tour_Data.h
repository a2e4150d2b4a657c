// One tournament card: its texts, button states, countdown and joined-players figure.
#pragma once

#include <functional>
#include <string>

#include "engine/runtime/Behaviour.h"

namespace lobby {

class Tour_Data : public engine::Behaviour {
 public:
  std::string id;
  float betAmount = 0;
  int maxp = 0;
  float gameTiming = 0, playTime = 0;
  std::string createDate;
  int interval = 0;
  double secondsCount = 0;
  int flag = 0;
  float totalWinAmount = 0;
  int playerCnt = 0;
  int complexity = 0;
  bool isBot = false;
  float bonusAmountDeduction = 0;
  float pointValue = 0;
  bool isTournamentLoadScreenOpened = false;

  // Local time of day in seconds (hour * 3600 + minute * 60 + second).
  std::function<int()> secondsOfDay;
  // Whole number lo..hi inclusive.
  std::function<int(int, int)> random;
  // The entered tournament's id.
  std::function<std::string()> enteredId;
  // Closes the room when the entered card's countdown ends.
  std::function<void()> openTournamentLoadScreen;

  void FixedUpdate() override { Timer(); }
  void OnApplicationPause(bool paused) override {
    if (!paused) GetDiffMinute();
  }

  void GetDiffMinute();
  void Timer();
  void PlayerIncrease();

  void FreeButtonShow();
  void SimpleButton();
  void JoinButton();
  void ResetJoinButton();
  void ButtonReperesent();

 private:
  void SetText(const char* child, const std::string& text);
  int Random(int lo, int hi) const;
};

}  // namespace lobby
