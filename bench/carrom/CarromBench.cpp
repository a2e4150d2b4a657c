// Cost of one fixed step with the whole pack moving, beside a bare Box2D world holding copies of
// the same bodies and fixtures stepped by the same loop, and how fast headless carrom plays out:
// one break to its settle, and a match of scripted shots between two phones in one process.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <box2d/box2d.h>
#include <nlohmann/json.hpp>

#include "carrom/CarromBoard.h"
#include "carrom/CarromScreen.h"
#include "carrom/OfflineGameManager.h"
#include "carrom/OfflineStriker.h"
#include "carrom/StrikerMover.h"
#include "engine/physics/PhysicsWorldNative.h"
#include "engine/runtime/App.h"

namespace {

using namespace carrom;

CarromLayout Layout() {
  CarromLayout l;
  LoadCarromLayout(DefaultCarromLayoutPath(), l);
  return l;
}

// A bare Box2D world with a copy of every body and fixture of `from` (same types, places,
// damping, shapes, density, friction, restitution, sensors and filters) and the same settings.
std::unique_ptr<b2World> CopyOfWorld(const b2World& from) {
  auto to = std::make_unique<b2World>(from.GetGravity());
  to->SetAllowSleeping(from.GetAllowSleeping());
  to->SetWarmStarting(from.GetWarmStarting());
  to->SetContinuousPhysics(from.GetContinuousPhysics());
  to->SetSubStepping(from.GetSubStepping());
  std::vector<const b2Body*> bodies;
  for (const b2Body* b = from.GetBodyList(); b; b = b->GetNext()) bodies.push_back(b);
  // The list runs newest first; the copy is made in creation order, so contacts pair alike.
  for (auto it = bodies.rbegin(); it != bodies.rend(); ++it) {
    const b2Body* b = *it;
    b2BodyDef def;
    def.type = b->GetType();
    def.position = b->GetPosition();
    def.angle = b->GetAngle();
    def.linearVelocity = b->GetLinearVelocity();
    def.angularVelocity = b->GetAngularVelocity();
    def.linearDamping = b->GetLinearDamping();
    def.angularDamping = b->GetAngularDamping();
    def.allowSleep = b->IsSleepingAllowed();
    def.awake = b->IsAwake();
    def.fixedRotation = b->IsFixedRotation();
    def.bullet = b->IsBullet();
    def.enabled = b->IsEnabled();
    def.gravityScale = b->GetGravityScale();
    def.userData.pointer = const_cast<b2Body*>(b)->GetUserData().pointer;  // no const reader in Box2D
    b2Body* copy = to->CreateBody(&def);
    std::vector<const b2Fixture*> fixtures;
    for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) fixtures.push_back(f);
    for (auto fit = fixtures.rbegin(); fit != fixtures.rend(); ++fit) {
      const b2Fixture* f = *fit;
      b2FixtureDef fd;
      fd.shape = f->GetShape();
      fd.friction = f->GetFriction();
      fd.restitution = f->GetRestitution();
      fd.restitutionThreshold = f->GetRestitutionThreshold();
      fd.density = f->GetDensity();
      fd.isSensor = f->IsSensor();
      fd.filter = f->GetFilterData();
      copy->CreateFixture(&fd);
    }
    b2MassData mass;
    b->GetMassData(&mass);
    copy->SetMassData(&mass);
  }
  return to;
}

b2Body* BodyWithId(b2World& world, engine::physics::BodyId id) {
  for (b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
    if (b->GetUserData().pointer == id) return b;
  }
  return nullptr;
}

// The loop both worlds run: every piece and the striker kicked towards the middle on a turning
// course each step, so the pack never rests and keeps colliding, then one 0.02 s step.
template <class Position, class SetVelocity, class StepFn>
void KickAndStep(int step, std::size_t pieces, Position position, SetVelocity setVelocity, StepFn stepFn) {
  const float phase = static_cast<float>(step % 50) * 0.12f;
  for (std::size_t i = 0; i < pieces; ++i) {
    const Vec2 at = position(i);
    setVelocity(i, Vec2{-at.x * 2.0f + std::cos(phase) * 3.0f, -at.y * 2.0f + std::sin(phase) * 3.0f});
  }
  setVelocity(pieces, Vec2{std::sin(phase) * 10.0f, std::cos(phase) * 10.0f});
  stepFn();
}

// The board of a match: all 19 pieces and the bottom striker solid on the base line.
struct PackBoard {
  PackBoard() : board(world, Layout()) {
    world.SetSensor(board.BottomStriker().collider, false);
    world.SetPosition(board.BottomStriker().body, {0, -1.42f});
    for (const auto& p : board.StartPieces()) ids.push_back(p.body);
    ids.push_back(board.BottomStriker().body);
  }
  PhysicsWorld world;
  CarromBoard board;
  std::vector<engine::physics::BodyId> ids;  // the pieces, then the striker
};

// Figures of the last run of each benchmark, for the summary main() prints.
double g_oursStepNs = 0;
double g_bareStepNs = 0;
double g_matchTimesRealTime = 0;

double NsPerIteration(std::chrono::steady_clock::time_point start, const benchmark::State& state) {
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  return state.iterations() > 0 ? ns / static_cast<double>(state.iterations()) : 0.0;
}

// One 0.02 s step of our world (its reports and bookkeeping included) while all 19 pieces and
// the striker are moving.
void BM_FixedStepWithTheWholePackMoving(benchmark::State& state) {
  PackBoard pack;
  const std::size_t pieces = pack.ids.size() - 1;
  int step = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    KickAndStep(
        step++, pieces, [&](std::size_t i) { return pack.world.Position(pack.ids[i]); },
        [&](std::size_t i, Vec2 v) { pack.world.SetVelocity(pack.ids[i], v); }, [&] { pack.world.Step(0.02f); });
    benchmark::DoNotOptimize(pack.world.Position(pack.ids[0]));
  }
  g_oursStepNs = NsPerIteration(start, state);
  state.counters["contacts"] = static_cast<double>(engine::physics::PhysicsWorldNative::Of(pack.world).GetContactCount());
}
BENCHMARK(BM_FixedStepWithTheWholePackMoving);

// The same loop on a bare Box2D world holding copies of the same bodies: what Box2D alone costs.
void BM_FixedStepBareBox2dWorld(benchmark::State& state) {
  PackBoard pack;
  auto bare = CopyOfWorld(engine::physics::PhysicsWorldNative::Of(pack.world));
  std::vector<b2Body*> bodies;
  for (auto id : pack.ids) bodies.push_back(BodyWithId(*bare, id));
  const std::size_t pieces = bodies.size() - 1;
  int step = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    KickAndStep(
        step++, pieces,
        [&](std::size_t i) {
          const b2Vec2& p = bodies[i]->GetPosition();
          return Vec2{p.x, p.y};
        },
        [&](std::size_t i, Vec2 v) { bodies[i]->SetLinearVelocity({v.x, v.y}); },
        [&] { bare->Step(0.02f, engine::physics::WorldDef{}.velocityIterations, engine::physics::WorldDef{}.positionIterations); });
    benchmark::DoNotOptimize(bodies[0]->GetPosition());
  }
  g_bareStepNs = NsPerIteration(start, state);
  state.counters["contacts"] = static_cast<double>(bare->GetContactCount());
}
BENCHMARK(BM_FixedStepBareBox2dWorld);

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
  const auto start = std::chrono::steady_clock::now();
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
  g_matchTimesRealTime = simulated / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
BENCHMARK(BM_HeadlessMatchScriptedShots)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\n");
  if (g_oursStepNs > 0 && g_bareStepNs > 0) {
    std::printf("goal carrom fixed step, 20 moving bodies: ours %.1f us, bare Box2D world %.1f us, ratio %.2f (goal <= 2)\n",
                g_oursStepNs / 1000, g_bareStepNs / 1000, g_oursStepNs / g_bareStepNs);
  }
  if (g_matchTimesRealTime > 0) {
    std::printf("goal carrom headless match: %.0f times real time, two phones in one process (goal > 1000)\n",
                g_matchTimesRealTime);
  }
  return 0;
}
