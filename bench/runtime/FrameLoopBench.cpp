// Cost of one frame of the loop with many live behaviours (a busy screen), per frame.
#include <benchmark/benchmark.h>

#include "engine/runtime/App.h"

namespace {

class Mover : public engine::Behaviour {
 public:
  void Update() override { x += static_cast<float>(time().deltaTime); }
  void FixedUpdate() override { v += 0.02f; }
  float x = 0, v = 0;
};

// Each behaviour also keeps a repeating delayed call and a waiting routine.
class Timed : public Mover {
 public:
  void Start() override {
    InvokeRepeating("Tick", 0.5, 1.0, [this] { ++ticks; });
    StartCoroutine(Loop());
  }
  engine::Routine Loop() {
    for (;;) co_await engine::WaitSeconds{0.25};
  }
  int ticks = 0;
};

template <typename B>
void Frames(benchmark::State& state) {
  engine::ManualClock clock;
  engine::App app(clock);
  engine::GameObject* root = app.CreateObject("Main");
  for (int i = 0; i < state.range(0); ++i) root->CreateChild("row")->AddComponent<B>();
  for (int i = 0; i < 120; ++i) {  // warm up: starts, first growth of scratch lists
    clock.Advance(1.0 / 60);
    app.Frame();
  }
  for (auto _ : state) {
    clock.Advance(1.0 / 60);
    app.Frame();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["behaviours"] = static_cast<double>(state.range(0));
}

void BM_FrameLoop(benchmark::State& state) { Frames<Mover>(state); }
void BM_FrameLoopWithTimers(benchmark::State& state) { Frames<Timed>(state); }

}  // namespace

BENCHMARK(BM_FrameLoop)->Arg(0)->Arg(1000);
BENCHMARK(BM_FrameLoopWithTimers)->Arg(1000);
