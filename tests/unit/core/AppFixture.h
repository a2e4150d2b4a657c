// A headless app on a hand-moved clock with one screen that holds the core managers.
#pragma once

#include <functional>
#include <string>

#include "engine/runtime/App.h"

namespace coretest {

struct AppFixture {
  engine::ManualClock clock;
  engine::App app{clock};

  // Registers a screen whose builder is `build`, then loads it.
  void Screen(const std::string& name, std::function<void(engine::App&)> build) {
    app.RegisterScene(name, std::move(build));
  }
  void Frame(double seconds = 1.0 / 60) {
    clock.Advance(seconds);
    app.Frame();
  }
  void Run(double seconds, double step = 1.0 / 60) {
    for (double t = 0; t + 1e-9 < seconds; t += step) Frame(step);
  }
  int Count(const std::string& rootName) const {
    int n = 0;
    for (const auto& root : app.roots()) n += root->name() == rootName && !root->destroyed();
    return n;
  }
};

}  // namespace coretest
