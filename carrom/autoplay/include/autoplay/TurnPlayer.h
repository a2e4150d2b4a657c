// The local side's turns on a carrom screen, played as a finger would: drag the slider to the
// planned place, let go, press on the striker, pull back and release.
#pragma once

#include <cstdint>
#include <random>

#include "autoplay/Aim.h"

namespace carrom {
class CarromScreen;
}

namespace autoplay {

// How far the release strays from the plan: spreads (standard deviations) of its direction in
// radians and of its speed as a share. Zero plays the plan as it is.
struct Strength {
  float angleSpread = 0.0f;
  float speedSpread = 0.0f;
};

// The computer player's strength for a difficulty (BotType: Easy 0, Medium 1, Hard 2; anything
// else plays as Easy).
Strength StrengthFor(int botType);

// Turns a plan's release by a drawn error of that strength.
Vec2 Stray(Vec2 velocity, const Strength& strength, std::mt19937_64& random);

class TurnPlayer {
 public:
  explicit TurnPlayer(std::uint64_t seed, Strength strength = {});

  // One fixed step of the screen. A shot starts only while `mayStart` holds, on our turn, with
  // the board at rest and more than `lastShotSeconds` on the match clock.
  void Step(carrom::CarromScreen& screen, bool mayStart);
  // A new match: nothing half done carries over.
  void Reset();
  std::mt19937_64& random() { return random_; }

  // Every pull held until the last moment of its turn (the late-shot test case).
  bool late = false;

  static constexpr float kLastShotSeconds = 10.0f;
  // A late pull is let go when this much of the turn is left (or a little more than its last
  // hundredth, in which a shot is refused).
  static constexpr float kLateReleaseSeconds = 0.4f;

 private:
  void Feed(carrom::CarromScreen& screen, int phase, Vec2 at);
  int ThinkFrames();

  Strength strength_;
  std::mt19937_64 random_;
  int readyFrames_ = 0, thinkFrames_ = 0;
  int stage_ = 0, stageFrame_ = 0, nudges_ = 0;
  ShotPlan plan_;
  Vec2 from_;
};

}  // namespace autoplay
