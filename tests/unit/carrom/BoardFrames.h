// A carrom screen headless on a manual clock: frames stepped at 30 a second and the pointer fed
// in the board's units, each touch followed by one frame.
#pragma once

#include "carrom/CarromLayout.h"
#include "engine/runtime/App.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Input.h"

namespace carrom {

constexpr double kFrame = 1.0 / 30;

// The clock and the app come first, so they outlive whatever a fixture built on them keeps.
struct BoardFrames {
  void Run(double seconds) {
    for (double t = 0; t + 1e-9 < seconds; t += kFrame) {
      clock.Advance(kFrame);
      app.Frame();
    }
  }
  void Pointer(engine::PointerPhase phase, Vec2 at) {
    app.input().Feed({phase, {at.x, at.y}, engine::PointerSpace::World});
    Run(kFrame);
  }

  engine::ManualClock clock;
  engine::App app{clock};
};

}  // namespace carrom
