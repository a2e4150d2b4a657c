// What the room messages ask of screens that come later (lobby, waiting room); each screen fills
// its part while it shows and clears it when it goes.
#pragma once

#include <functional>

namespace realtime {

// The lobby ("Main").
struct LobbySeam {
  std::function<bool()> isOpen;                       // null: not open
  std::function<double()> firstEntryWaitingTime;      // remaining countdown of the first card, s
  std::function<void(double)> setFirstEntryWaitingTime;
  std::function<void()> leaveMain;                    // Leave_Main: keep only our seat, seat 1
  std::function<void()> hideTransactionProcessingPanel;
  std::function<void()> updateUICallAPI;              // reload the balances

  bool Open() const { return isOpen && isOpen(); }
};

// The tournament waiting room.
struct WaitingRoomSeam {
  std::function<bool()> isOpen;
  std::function<void(bool)> setTwoPlayerReady;        // isTwoPlayerReady

  bool Open() const { return isOpen && isOpen(); }
};

}  // namespace realtime
