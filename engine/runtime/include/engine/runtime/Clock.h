// Time sources for the frame loop: the wall clock in the program, a hand-moved one in tests.
#pragma once

#include <chrono>

namespace engine {

// Seconds since an arbitrary start; never goes backwards.
class Clock {
 public:
  virtual ~Clock() = default;
  // Current reading in seconds. Called once per frame by App, on the main thread.
  virtual double Now() const = 0;
};

// Steady wall clock.
class RealClock final : public Clock {
 public:
  RealClock() : start_(std::chrono::steady_clock::now()) {}
  double Now() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

// Moves only when told to; lets tests run minutes of game time in milliseconds.
class ManualClock final : public Clock {
 public:
  double Now() const override { return now_; }
  // Moves the reading forward; negative amounts are ignored. No other side effects.
  void Advance(double seconds) {
    if (seconds > 0) now_ += seconds;
  }

 private:
  double now_ = 0;
};

}  // namespace engine
