// The tournament waiting room: who plays, the start delay, the hand-over to the game screen.
#pragma once

#include <string>

#include "engine/runtime/Behaviour.h"

namespace lobby {

class TournamentLoadPanel : public engine::Behaviour {
 public:
  static inline TournamentLoadPanel* Instance = nullptr;
  // The template's start delay.
  static constexpr double kStartDelay = 5.0;

  bool isTournamentLoadAvaliable = false;
  bool isTwoPlayerReady = false;
  std::string winAmount;
  double secondsCount = kStartDelay;
  bool isTourEnter = false;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void OpenTournamentLoad();
  void OpenAPlayMode();
  void ConnectToBot();
  // A single seat at loading time: seat a computer opponent (true) or fail (false).
  bool SecondPlayerEnterBot();
  void BackButtonClick();

 private:
  bool duplicate_ = false;
};

}  // namespace lobby
