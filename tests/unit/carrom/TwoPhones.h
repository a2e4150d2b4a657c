// Two carrom phones in one process on manual clocks, their messages relayed with a delay (order
// kept per direction), and what both must agree on once a shot is settled.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "carrom/CarromScreen.h"
#include "carrom/OfflineStriker.h"
#include "carrom/StrikerMover.h"
#include "engine/runtime/App.h"

namespace carrom::test {

inline constexpr double kPhoneFrame = 1.0 / 30;

struct Phone {
  Phone(int seat, std::string playerId, float turnTime = 60.0f, float minutes = 10.0f) {
    CarromScreenConfig cfg;
    EXPECT_TRUE(LoadCarromLayout(DefaultCarromLayoutPath(), cfg.layout));
    cfg.playerNo = seat;
    cfg.turnTime = turnTime;
    cfg.playTimeMinutes = minutes;
    cfg.audioEnabled = false;
    cfg.relay = [this](const std::string& ev, const nlohmann::ordered_json& d) {
      outbox.push_back({ev, d.dump()});
      ++sent[ev];
    };
    cfg.sender = [seat, playerId] { return CarromSender{playerId, "t1", seat, "room1"}; };
    cfg.log = [this](const std::string& line) { log.push_back(line); };
    app.RegisterScene("Carrom", [cfg](engine::App& a) { CreateCarromScreen(a, cfg); });
    app.LoadScene("Carrom");
    screen = app.FindRoot("Carrom")->GetComponent<CarromScreen>();
  }
  OfflineGameManager& gm() const { return screen->Manager(); }
  PhysicsWorld& world() const { return screen->World(); }
  int Logged(const std::string& line) const {
    int n = 0;
    for (const auto& l : log) n += l == line;
    return n;
  }
  // Our turn, the striker on its base line, the board still.
  bool Ready() const {
    const auto& g = gm();
    if (!(g.playingPlayer == &g.player && g.isPlayerTurn && !g.pucksInMovement && g.goaledColors.empty()))
      return false;
    for (const Puck& p : g.pucks)
      if (world().Speed(p.gameObject) != 0.0f) return false;
    return world().Velocity(screen->playerStriker) == Vec2{};
  }

  engine::ManualClock clock;
  engine::App app{clock};
  CarromScreen* screen = nullptr;
  std::vector<std::pair<std::string, std::string>> outbox;  // sent, not yet taken by the relay
  std::map<std::string, int> sent;                           // by message name, since the start
  std::vector<std::string> log;
};

// The room relay between two phones. Every message reaches both phones (the service echoes to its
// sender too), each after its own delay; a later message never overtakes an earlier one of the
// same sender. `drop` leaves out messages on their way to the other phone.
struct DelayedRoom {
  struct InFlight {
    double due;
    std::string ev, data;
  };

  explicit DelayedRoom(float turnTime = 60.0f, double minDelay = 0.0, double maxDelay = 0.0, unsigned seed = 7)
      : one(1, "alice", turnTime), two(2, "bob", turnTime), minDelay(minDelay), maxDelay(maxDelay), random(seed) {}

  // A state of the board at rest (every speed 0): what an older peer never sends.
  static bool RestState(const std::string& ev, const std::string& data) {
    if (ev != "TriggerPucks") return false;
    const auto d = nlohmann::json::parse(data);
    const auto& balls = d["BallData"];
    for (std::size_t k = 1; k < balls.size(); k += 3)
      if (balls[k]["x"] != 0 || balls[k]["y"] != 0) return false;
    return d["StrikerData"][1]["x"] == 0 && d["StrikerData"][1]["y"] == 0;
  }

  void Frame() {
    for (Phone* p : {&one, &two}) {
      p->clock.Advance(kPhoneFrame);
      p->app.Frame();
    }
    now += kPhoneFrame;
    for (int from = 0; from < 2; ++from) {
      Phone& p = from == 0 ? one : two;
      for (auto& [ev, data] : p.outbox) {
        const double delay = minDelay + std::uniform_real_distribution<double>(0.0, 1.0)(random) * (maxDelay - minDelay);
        const double due = std::max(now + delay, last[from]);
        last[from] = due;
        toOther[from].push_back({due, ev, data});
        toSelf[from].push_back({due, ev, data});
      }
      p.outbox.clear();
    }
    for (int from = 0; from < 2; ++from) {
      Phone& self = from == 0 ? one : two;
      Phone& other = from == 0 ? two : one;
      Deliver(toSelf[from], self, false);
      Deliver(toOther[from], other, true);
    }
  }
  void Run(double seconds) {
    for (double t = 0; t + 1e-9 < seconds; t += kPhoneFrame) Frame();
  }
  // Frames until `done`, at most `seconds`; true when done.
  bool RunUntil(const std::function<bool()>& done, double seconds) {
    for (double t = 0; t < seconds; t += kPhoneFrame) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
  void Pointer(Phone& p, engine::PointerPhase phase, Vec2 at) {
    p.app.input().Feed({phase, {at.x, at.y}, engine::PointerSpace::World});
    Frame();
  }
  // The phone slides its striker to x and holds a pull-back of `pull` from it, not yet let go.
  void Aim(Phone& p, float x, Vec2 pull) {
    const Vec2 handle = p.screen->downStrikerMover->HandlePosition();
    Pointer(p, engine::PointerPhase::Down, handle);
    Pointer(p, engine::PointerPhase::Move, {x, handle.y});
    Pointer(p, engine::PointerPhase::Up, {x, handle.y});
    Run(0.3);
    aimFrom = p.world().Position(p.screen->playerStriker);
    Pointer(p, engine::PointerPhase::Down, aimFrom);
    Pointer(p, engine::PointerPhase::Move, aimFrom + pull);
    aimPull = pull;
  }
  void Release(Phone& p) { Pointer(p, engine::PointerPhase::Up, aimFrom + aimPull); }
  // Whoever has the turn shoots; false when nobody got it within 10 s.
  Phone* Shoot(float x, Vec2 pull) {
    if (!RunUntil([&] { return one.Ready() || two.Ready(); }, 10.0)) return nullptr;
    Phone& p = one.Ready() ? one : two;
    Aim(p, x, pull);
    Release(p);
    return &p;
  }
  // Runs until both phones are quiet: nobody's shot is open and one of them may shoot; then for
  // the second that pieces put back take to slide in.
  bool RunUntilSettled(double seconds = 30.0) {
    Run(0.5);
    const bool settled = RunUntil(
        [&] {
          for (Phone* p : {&one, &two}) {
            const auto& g = p->gm();
            if (g.remoteRoundOpen || g.pucksInMovement || !g.goaledColors.empty()) return false;
            if (!toSelf[0].empty() || !toSelf[1].empty() || !toOther[0].empty() || !toOther[1].empty()) return false;
          }
          return one.Ready() || two.Ready() || one.gm().flag == 1;
        },
        seconds);
    Run(1.1);
    return settled;
  }

  std::function<bool(const std::string& ev, const std::string& data)> drop;
  Phone one, two;
  double minDelay, maxDelay;
  std::mt19937 random;
  double now = 0;

 private:
  void Deliver(std::deque<InFlight>& queue, Phone& to, bool otherPhone) {
    while (!queue.empty() && queue.front().due <= now + 1e-9) {
      const InFlight m = std::move(queue.front());
      queue.pop_front();
      if (otherPhone && drop && drop(m.ev, m.data)) continue;
      to.screen->Socket().Handle(m.ev, nlohmann::json::parse(m.data));
    }
  }
  std::deque<InFlight> toSelf[2], toOther[2];
  double last[2] = {0, 0};
  Vec2 aimFrom, aimPull;
};

// What seat 1 and seat 2 must agree on after a settled shot: whose turn, scores, missed turns, the
// red, and every piece by colour and (turned) place. Empty when they agree.
inline std::string Disagreement(const Phone& one, const Phone& two, float tolerance = 0.01f) {
  std::ostringstream out;
  const auto& a = one.gm();
  const auto& b = two.gm();
  if ((a.playingPlayer == &a.player) != (b.playingPlayer == &b.opponentPlayer)) out << "turn differs; ";
  if (a.player.score != b.opponentPlayer.score || a.opponentPlayer.score != b.player.score)
    out << "scores " << a.player.score << ":" << a.opponentPlayer.score << " vs " << b.opponentPlayer.score << ":"
        << b.player.score << "; ";
  if (a.lifeCounter != b.opponentlifeCounter || a.opponentlifeCounter != b.lifeCounter)
    out << "missed turns " << a.lifeCounter << ":" << a.opponentlifeCounter << " vs " << b.opponentlifeCounter << ":"
        << b.lifeCounter << "; ";
  if (a.queenAcquired != b.queenAcquired || a.player.playerPutQueen != b.opponentPlayer.playerPutQueen ||
      a.opponentPlayer.playerPutQueen != b.player.playerPutQueen)
    out << "red state differs; ";
  if (a.pucks.size() != b.pucks.size()) {
    out << "pieces " << a.pucks.size() << " vs " << b.pucks.size() << "; ";
    return out.str();
  }
  for (std::size_t k = 0; k < a.pucks.size(); ++k) {
    if (a.pucks[k].puckcolor != b.pucks[k].puckcolor) out << "piece " << k << " colour; ";
    const Vec2 pa = one.world().Position(a.pucks[k].gameObject);
    const Vec2 pb = two.world().Position(b.pucks[k].gameObject);
    if (std::abs(pa.x + pb.x) > tolerance || std::abs(pa.y + pb.y) > tolerance)
      out << "piece " << k << " at (" << pa.x << "," << pa.y << ") vs (" << -pb.x << "," << -pb.y << "); ";
  }
  return out.str();
}

}  // namespace carrom::test
