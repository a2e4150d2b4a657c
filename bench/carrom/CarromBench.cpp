// Cost of one fixed step with the whole pack moving, and how fast headless carrom plays out:
// one break to its settle, and a match of scripted shots between two phones in one process.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "carrom/CarromBoard.h"
#include "carrom/CarromScreen.h"
#include "carrom/OfflineGameManager.h"
#include "carrom/OfflineStriker.h"
#include "carrom/StrikerMover.h"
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

// One phone of the match: the real carrom screen on a manual clock, its sent messages kept.
struct Phone {
  Phone(int seat, const CarromLayout& layout) {
    CarromScreenConfig cfg;
    cfg.layout = layout;
    cfg.playerNo = seat;
    cfg.playTimeMinutes = 10.0f;
    cfg.audioEnabled = false;
    cfg.relay = [this](const std::string& ev, const nlohmann::ordered_json& d) { sent.emplace_back(ev, d.dump()); };
    cfg.sender = [seat] { return CarromSender{seat == 1 ? "alice" : "bob", "t1", seat, "room1"}; };
    cfg.log = [this](const std::string& line) { settled += line.rfind("Calling round complete", 0) == 0; };
    app.RegisterScene("Carrom", [cfg](engine::App& a) { CreateCarromScreen(a, cfg); });
    app.LoadScene("Carrom");
    screen = app.FindRoot("Carrom")->GetComponent<CarromScreen>();
  }
  // This phone has the turn and its striker is back on the base line.
  bool Ready() const {
    const auto& gm = screen->Manager();
    return gm.playingPlayer == &gm.player && gm.isPlayerTurn;
  }

  engine::ManualClock clock;
  engine::App app{clock};
  CarromScreen* screen = nullptr;
  std::vector<std::pair<std::string, std::string>> sent;
  int settled = 0;
};

// Two phones whose messages reach each other after every frame, as the room relays them.
struct Table {
  static constexpr double kFrame = 1.0 / 30;
  explicit Table(const CarromLayout& layout) : one(1, layout), two(2, layout) {}

  void Frame() {
    for (Phone* p : {&one, &two}) {
      p->clock.Advance(kFrame);
      p->app.Frame();
    }
    for (Phone* from : {&one, &two}) {
      // What handling a message sends goes out with the next frame.
      const auto batch = std::move(from->sent);
      from->sent.clear();
      for (const auto& [ev, text] : batch) {
        const nlohmann::json data = nlohmann::json::parse(text);
        one.screen->Socket().Handle(ev, data);
        two.screen->Socket().Handle(ev, data);
      }
    }
    simulated += kFrame;
  }
  void Run(double seconds) {
    for (double t = 0; t + 1e-9 < seconds; t += kFrame) Frame();
  }
  void Pointer(Phone& p, engine::PointerPhase phase, Vec2 at) {
    p.app.input().Feed({phase, {at.x, at.y}, engine::PointerSpace::World});
    Frame();
  }

  // The phone whose turn it is slides to x, pulls back by `pull` and lets go; then the table
  // runs until that shot is settled (at most 20 s) and handed over. False when nobody had the
  // turn.
  bool Shot(float x, Vec2 pull) {
    for (int i = 0; i < 300 && !one.Ready() && !two.Ready(); ++i) Frame();
    Phone* p = one.Ready() ? &one : two.Ready() ? &two : nullptr;
    if (!p) return false;
    // A striker resting on a piece cannot be shot until the slider moves it, so this wait is bounded.
    for (int i = 0; i < 180 && !p->screen->myStriker->canStrike; ++i) Frame();
    const int before = one.settled + two.settled;
    const Vec2 handle = p->screen->downStrikerMover->HandlePosition();
    Pointer(*p, engine::PointerPhase::Down, handle);
    Pointer(*p, engine::PointerPhase::Move, {x, handle.y});
    Pointer(*p, engine::PointerPhase::Up, {x, handle.y});
    Run(0.5);
    const Vec2 at = p->screen->World().Position(p->screen->playerStriker);
    Pointer(*p, engine::PointerPhase::Down, at);
    Pointer(*p, engine::PointerPhase::Move, {at.x + pull.x, at.y + pull.y});
    Pointer(*p, engine::PointerPhase::Up, {at.x + pull.x, at.y + pull.y});
    Run(0.2);
    if (p->screen->World().Speed(p->screen->playerStriker) == 0.0f) {
      ++refused;  // the striker sat on a piece or the pull was too short: the turn stays
      return true;
    }
    for (int i = 0; i < 600 && one.settled + two.settled == before; ++i) Frame();
    unsettled += one.settled + two.settled == before;
    Run(3.0);  // the hand-over: the round completes a second later, then the striker comes in
    return true;
  }

  Phone one, two;
  double simulated = 0;
  int unsettled = 0;  // shots still moving when their 20 s were up
  int refused = 0;    // releases that did not shoot
};

// A match of twelve scripted shots (slider place and pull), both phones running the whole
// physics: reports simulated seconds per wall second and shots played.
void BM_HeadlessMatchScriptedShots(benchmark::State& state) {
  const CarromLayout layout = Layout();
  const std::pair<float, Vec2> script[] = {
      {0.0f, {0.0f, -1.8f}},  {0.45f, {0.3f, -1.6f}},  {-0.45f, {-0.3f, -1.6f}}, {0.2f, {-0.5f, -1.2f}},
      {-0.3f, {0.6f, -1.0f}}, {0.6f, {0.2f, -1.9f}},   {-0.6f, {-0.2f, -1.9f}},  {0.1f, {0.9f, -0.8f}},
      {-0.1f, {-0.9f, -0.8f}}, {0.35f, {0.0f, -1.4f}}, {-0.35f, {0.1f, -1.7f}},  {0.0f, {-0.1f, -2.0f}},
  };
  double simulated = 0;
  int shots = 0, unsettled = 0, refused = 0;
  for (auto _ : state) {
    auto table = std::make_unique<Table>(layout);
    table->Run(1.5);
    for (const auto& [x, pull] : script) shots += table->Shot(x, pull);
    simulated += table->simulated;
    unsettled += table->unsettled;
    refused += table->refused;
  }
  state.counters["simulated_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
  state.counters["shots"] = benchmark::Counter(shots, benchmark::Counter::kAvgIterations);
  state.counters["unsettled"] = benchmark::Counter(unsettled, benchmark::Counter::kAvgIterations);
  state.counters["refused"] = benchmark::Counter(refused, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HeadlessMatchScriptedShots)->Unit(benchmark::kMillisecond);

}  // namespace
