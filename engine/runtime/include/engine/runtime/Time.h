// Game time of the frame loop, as behaviours read it.
#pragma once

#include <cstdint>

namespace engine {

// The fixed physics and logic step; the game was tuned on it.
inline constexpr double kFixedStep = 0.02;
// A frame never carries more game time than this (a stall must not explode the physics).
inline constexpr double kMaxFrameTime = 0.3333;
static_assert(kFixedStep == 0.02, "the game is tuned on a 0.02 s fixed step");
static_assert(kMaxFrameTime > kFixedStep, "a frame must be able to hold a fixed step");

// Read-only view filled by App. Inside FixedUpdate, `time` reads `fixedTime` and
// `deltaTime` reads kFixedStep, as game code written for a fixed step expects.
struct Time {
  double time = 0;               // scaled game time since start
  double fixedTime = 0;          // game time of the last fixed step
  double deltaTime = 0;          // scaled time of this frame (capped at kMaxFrameTime)
  double unscaledTime = 0;       // real time since start, not scaled
  double unscaledDeltaTime = 0;  // real time of this frame
  double timeScale = 1;          // 0 stops game time: fixed steps, delayed calls, waits
  double fixedDeltaTime = kFixedStep;
  std::uint64_t frameCount = 0;  // frames run so far (the current one included)
  bool inFixedStep = false;
};

}  // namespace engine
