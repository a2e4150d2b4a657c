// Cost of one fixed step with the whole pack moving, and how fast a headless break plays out.
#include <benchmark/benchmark.h>

#include <cmath>

#include "carrom/CarromBoard.h"
#include "carrom/CarromScreen.h"
#include "engine/runtime/App.h"

namespace {

using namespace carrom;

CarromLayout Layout() {
  CarromLayout l;
  LoadCarromLayout(DefaultCarromLayoutPath(), l);
  return l;
}

// One 0.02 s step while all 19 pieces and the striker are moving (they are kicked again each
// step, so the pack never comes to rest).
void BM_FixedStepWithTheWholePackMoving(benchmark::State& state) {
  PhysicsWorld world;
  CarromBoard board(world, Layout());
  world.SetSensor(board.BottomStriker().collider, false);
  world.SetPosition(board.BottomStriker().body, {0, -1.42f});
  int step = 0;
  for (auto _ : state) {
    const float phase = static_cast<float>(step++ % 50) * 0.12f;
    for (const auto& p : board.StartPieces()) {
      const Vec2 at = world.Position(p.body);
      world.SetVelocity(p.body, {-at.x * 2.0f + std::cos(phase) * 3.0f, -at.y * 2.0f + std::sin(phase) * 3.0f});
    }
    world.SetVelocity(board.BottomStriker().body, {std::sin(phase) * 10.0f, std::cos(phase) * 10.0f});
    world.Step(0.02f);
    benchmark::DoNotOptimize(world.Position(board.StartPieces()[0].body));
  }
}
BENCHMARK(BM_FixedStepWithTheWholePackMoving);

// A full-force break on the headless screen, from the shot until everything rests and settles:
// reports simulated seconds per wall second.
void BM_HeadlessBreakSettle(benchmark::State& state) {
  double simulated = 0;
  for (auto _ : state) {
    engine::ManualClock clock;
    engine::App app(clock);
    CarromScreenConfig cfg;
    cfg.layout = Layout();
    CreateCarromScreen(app, cfg);
    auto frame = [&] {
      clock.Advance(1.0 / 30);
      app.Frame();
      simulated += 1.0 / 30;
    };
    for (int i = 0; i < 40; ++i) frame();
    auto* screen = app.FindRoot("Carrom")->GetComponent<CarromScreen>();
    const Vec2 at = screen->World().Position(screen->playerStriker);
    app.input().Feed({engine::PointerPhase::Down, {at.x, at.y}, engine::PointerSpace::World});
    frame();
    app.input().Feed({engine::PointerPhase::Move, {at.x, at.y - 2.0f}, engine::PointerSpace::World});
    frame();
    app.input().Feed({engine::PointerPhase::Up, {at.x, at.y - 2.0f}, engine::PointerSpace::World});
    frame();
    for (int i = 0; i < 30 * 10; ++i) frame();
  }
  state.counters["simulated_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessBreakSettle)->Unit(benchmark::kMillisecond);

}  // namespace
