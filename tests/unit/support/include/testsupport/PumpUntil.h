// Runs frames until a condition holds, bounded in wall time: network answers arrive on their
// own time, so tests pump the frame loop rather than sleep a fixed while.
#pragma once

#include <chrono>
#include <thread>

namespace testsupport {

template <class Frame, class Done>
bool PumpUntil(Frame frame, Done done, double seconds, int pauseMs = 1) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
  }
  return true;
}

}  // namespace testsupport
