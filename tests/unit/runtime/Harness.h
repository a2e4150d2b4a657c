// A headless app on a hand-moved clock, plus a behaviour that records what it was told.
#pragma once

#include <string>
#include <vector>

#include "engine/runtime/App.h"

namespace testing_runtime {

struct Harness {
  engine::ManualClock clock;
  engine::App app{clock};

  // One frame after `seconds` of real time.
  void Frame(double seconds) {
    clock.Advance(seconds);
    app.Frame();
  }
  // Frames of `step` seconds until `seconds` have passed.
  void Run(double seconds, double step = 1.0 / 60) {
    for (double t = 0; t + 1e-9 < seconds; t += step) Frame(step);
  }
};

// Appends "<name>:<event>" to a shared log.
class Recorder : public engine::Behaviour {
 public:
  Recorder(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
  void Awake() override { Note("Awake"); }
  void Start() override { Note("Start"); }
  void Update() override { ++updates; if (logUpdates) Note("Update"); }
  void FixedUpdate() override { ++fixedUpdates; if (logUpdates) Note("FixedUpdate"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnApplicationPause(bool p) override { Note(p ? "Pause" : "Resume"); }
  void OnApplicationFocus(bool f) override { Note(f ? "Focus" : "Blur"); }
  void OnApplicationQuit() override { Note("Quit"); }
  void Note(const std::string& what) { log_.push_back(name_ + ":" + what); }

  int updates = 0;
  int fixedUpdates = 0;
  bool logUpdates = false;

 private:
  std::vector<std::string>& log_;
  std::string name_;
};

}  // namespace testing_runtime
