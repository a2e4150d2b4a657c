// The carrom screen headless: a shot played through the pointer, from the slider to the settle.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "carrom/CarromScreen.h"
#include "carrom/FreePlace.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Text.h"
#include "carrom/OfflineStriker.h"
#include "carrom/StrikerMover.h"
#include "BoardFrames.h"
#include "engine/runtime/App.h"

using namespace carrom;

namespace {

struct Screen : BoardFrames {
  explicit Screen(int seat = 1, std::string playerId = "me") {
    CarromScreenConfig cfg;
    EXPECT_TRUE(LoadCarromLayout(DefaultCarromLayoutPath(), cfg.layout));
    cfg.playerNo = seat;
    cfg.relay = [this](const std::string& ev, const nlohmann::ordered_json& d) { sent.push_back({ev, d}); };
    cfg.sender = [seat, playerId] { return CarromSender{playerId, "t1", seat, "room1"}; };
    cfg.log = [this](const std::string& line) { log.push_back(line); };
    cfg.playSound = [this](const std::string& name, float) { sounds.push_back(name); };
    app.RegisterScene("Carrom", [cfg](engine::App& a) { CreateCarromScreen(a, cfg); });
    app.LoadScene("Carrom");
    screen = app.FindRoot("Carrom")->GetComponent<CarromScreen>();
  }

  int Sent(const std::string& ev) const {
    int n = 0;
    for (const auto& s : sent) n += s.first == ev;
    return n;
  }
  const nlohmann::ordered_json* Last(const std::string& ev) const {
    for (auto it = sent.rbegin(); it != sent.rend(); ++it) {
      if (it->first == ev) return &it->second;
    }
    return nullptr;
  }
  bool Logged(const std::string& line) const {
    for (const auto& l : log) {
      if (l == line) return true;
    }
    return false;
  }
  std::string Text(const std::string& node) const {
    auto* obj = app.Find("Carrom/" + node);
    return obj ? obj->GetComponent<engine::ui::Text>()->text : "<missing>";
  }

  CarromScreen* screen = nullptr;
  std::vector<std::pair<std::string, nlohmann::ordered_json>> sent;
  std::vector<std::string> log, sounds;
};

}  // namespace

TEST(CarromScreen, PlaysAShotThroughThePointerAndSettlesIt) {
  Screen s;
  ASSERT_NE(s.screen, nullptr);
  s.Run(1.2);  // the striker slides in
  OfflineGameManager& gm = s.screen->Manager();
  PhysicsWorld& world = s.screen->World();
  ASSERT_TRUE(gm.isPlayerTurn);
  ASSERT_EQ(gm.pucks.size(), 19u);
  EXPECT_EQ(gm.winscore, 9);
  const BodyId striker = s.screen->playerStriker;
  EXPECT_NEAR(world.Position(striker).y, -1.42f, 1e-3f);

  // Slide the striker to the right along the base line; the handle stops at its track's end.
  const Vec2 handle = s.screen->downStrikerMover->HandlePosition();
  s.Pointer(engine::PointerPhase::Down, handle);
  s.Pointer(engine::PointerPhase::Move, {0.45f, handle.y});
  s.Pointer(engine::PointerPhase::Move, {5.0f, handle.y});
  const int moves = s.Sent("CarromStrikeMove");
  s.Pointer(engine::PointerPhase::Move, {5.0f, handle.y});
  EXPECT_EQ(s.Sent("CarromStrikeMove"), moves) << "holding still sends nothing";
  s.Pointer(engine::PointerPhase::Up, {5.0f, handle.y});
  const float endX = s.screen->Config().layout.sliderBottom.rightEnd.x;
  EXPECT_FLOAT_EQ(world.Position(striker).x, endX);
  EXPECT_FLOAT_EQ((*s.Last("CarromStrikeMove"))["SliderPos"].get<float>(), endX);
  s.Pointer(engine::PointerPhase::Down, s.screen->downStrikerMover->HandlePosition());
  s.Pointer(engine::PointerPhase::Move, {0.45f, handle.y});
  s.Pointer(engine::PointerPhase::Up, {0.45f, handle.y});
  EXPECT_FLOAT_EQ(world.Position(striker).x, 0.45f);

  // Pull back from the striker: a short pull shows no guide, a long one does.
  const Vec2 at = world.Position(striker);
  s.Pointer(engine::PointerPhase::Down, at);
  s.Pointer(engine::PointerPhase::Move, {at.x, at.y - 0.3f});
  EXPECT_FALSE(s.screen->myStriker->DotsShowing());
  EXPECT_GT(s.Sent("CarromStrikeAngelOff"), 0);
  // Aimed at the red, pulled back longer than 1.5 (cut to 1.5).
  const Vec2 pull{at.x * 2.2f, at.y * 2.2f};
  s.Pointer(engine::PointerPhase::Move, pull);
  EXPECT_TRUE(s.screen->myStriker->DotsShowing());
  ASSERT_NE(s.Last("CarromStrikeAngel"), nullptr);
  std::vector<Vec2> before;
  for (const Puck& p : gm.pucks) before.push_back(world.Position(p.gameObject));
  s.Pointer(engine::PointerPhase::Up, pull);

  ASSERT_EQ(s.Sent("CarromStrikeForce"), 1);
  const auto& force = *s.Last("CarromStrikeForce");
  const float fx = force["ForceAngleX"].get<float>(), fy = force["ForceAngleY"].get<float>();
  EXPECT_NEAR(std::sqrt(fx * fx + fy * fy), 1.5f * s.screen->Config().layout.shootingPowerY, 0.05f);
  EXPECT_GT(fy, 0.0f);
  EXPECT_FALSE(world.IsSensor(s.screen->Board().MainCollider(striker))) << "solid once shot";
  EXPECT_TRUE(gm.pucksInMovement);

  // Everything comes to rest, the shot is settled 1 s (or 2 s from a pocket) later.
  s.Run(12.0);
  int moved = 0;
  for (std::size_t i = 0; i < gm.allPuck.size(); ++i) {
    if (!world.Exists(gm.allPuck[i])) continue;  // settled into a pocket and flown off
    EXPECT_EQ(world.Speed(gm.allPuck[i]), 0.0f);
    moved += (world.Position(gm.allPuck[i]) - before[i]).Length() > 0.2f;
  }
  EXPECT_GE(moved, 8) << "the break scattered the pack";
  EXPECT_TRUE(s.Logged("Calling round complete") || s.Logged("Calling round complete pocket"));
  EXPECT_TRUE(s.Logged("goaledcolors count = 0"));
  EXPECT_TRUE(gm.goaledColors.empty());
  EXPECT_FALSE(gm.pucksInMovement);
  // States went out while the pieces moved: one block of three per piece.
  ASSERT_GT(s.Sent("TriggerPucks"), 1);
  for (const auto& [ev, data] : s.sent) {
    if (ev != "TriggerPucks") continue;
    EXPECT_EQ(data["BallData"].size(), 57u);
    EXPECT_EQ(data["StrikerData"].size(), 3u);
    EXPECT_EQ(data["Timestamp"], data["StrikerData"][2]["y"]);
  }
  // Either the same player shoots again (own piece) or the turn passed with "CarromTurn".
  const bool again = gm.playingPlayer == &gm.player;
  EXPECT_EQ(s.Sent("CarromTurn"), again ? 0 : 1);
  EXPECT_EQ(s.Text("leftScoreView").empty(), gm.player.score == 0);
}

namespace {

// Drags the bottom slider so the striker sits at x, then pulls back from it by `pull`, and lets go.
void PlaceAndShoot(Screen& s, float x, Vec2 pull) {
  const Vec2 handle = s.screen->downStrikerMover->HandlePosition();
  s.Pointer(engine::PointerPhase::Down, handle);
  s.Pointer(engine::PointerPhase::Move, {x, handle.y});
  s.Pointer(engine::PointerPhase::Up, {x, handle.y});
  const Vec2 at = s.screen->World().Position(s.screen->playerStriker);
  s.Pointer(engine::PointerPhase::Down, at);
  s.Pointer(engine::PointerPhase::Move, at + pull);
  s.Pointer(engine::PointerPhase::Up, at + pull);
}

}  // namespace

TEST(CarromScreen, StrikerOverAPieceIsTintedAndCannotBeShot) {
  Screen s;
  s.Run(1.2);
  PhysicsWorld& world = s.screen->World();
  const BodyId piece = s.screen->Manager().pucks[5].gameObject;
  s.screen->Place(piece, {0.3f, -1.42f});
  s.Run(0.5);
  PlaceAndShoot(s, 0.3f, {0.0f, -1.0f});
  EXPECT_EQ(s.Sent("CarromStrikeForce"), 0);
  EXPECT_FALSE(s.screen->myStriker->canStrike);
  EXPECT_EQ(s.screen->TintOf(s.screen->playerStriker), s.screen->myStriker->disabledColor);
  EXPECT_EQ(world.Position(piece).x, 0.3f) << "a placed striker pushes nothing";

  // Clear of it, the striker takes its colour back and shoots.
  PlaceAndShoot(s, -0.6f, {0.0f, -1.0f});
  EXPECT_TRUE(s.screen->myStriker->canStrike);
  EXPECT_EQ(s.screen->TintOf(s.screen->playerStriker), s.screen->myStriker->enabledColor);
  EXPECT_EQ(s.Sent("CarromStrikeForce"), 1);
}

TEST(CarromScreen, PocketedStrikerSettlesTwoSecondsLaterAsAFoul) {
  Screen s;
  s.Run(1.2);
  PhysicsWorld& world = s.screen->World();
  const auto& pocket = s.screen->Board().Pockets()[1];  // bottom right
  const float x = s.screen->Config().layout.sliderBottom.rightEnd.x;
  const Vec2 to = pocket.position - Vec2{x, -1.42f};
  PlaceAndShoot(s, x, to * (-0.9f / to.Length()));
  ASSERT_EQ(s.Sent("CarromStrikeForce"), 1);

  // Caught, frozen at the drop point, then settled 2 s after everything stopped.
  double waited = 0;
  while (!s.Logged("Ball stopped inside hole") && waited < 5) {
    s.Run(1.0 / 30);
    waited += 1.0 / 30;
  }
  ASSERT_TRUE(s.Logged("Ball stopped inside hole"));
  EXPECT_TRUE(s.Logged("Calling round complete pocket"));
  EXPECT_EQ(world.Position(s.screen->playerStriker), pocket.dropPoint);
  EXPECT_EQ(s.screen->TintOf(s.screen->playerStriker), s.screen->holeTint);
  s.Run(1.9);
  EXPECT_FALSE(s.Logged("called in round complete Handle"));
  s.Run(0.2);
  EXPECT_TRUE(s.Logged("called in round complete Handle"));
  EXPECT_EQ(s.Text("foulDetail"), "You cannot put the Striker");
  EXPECT_FALSE(world.IsFrozen(s.screen->playerStriker)) << "reset and slid out before the foul";
  // The penalty 3 s later, then the turn 2 s after it.
  s.Run(3.1);
  EXPECT_EQ(s.app.Find("Carrom/foulAnimator")->GetComponent<engine::ui::Animator>()->triggerHistory(),
            std::vector<std::string>{"foul"});
  EXPECT_EQ(s.Sent("CarromTurn"), 0);
  s.Run(2.1);
  EXPECT_EQ(s.Sent("CarromTurn"), 1);
  EXPECT_TRUE(s.screen->Manager().goaledColors.empty());
}

namespace {

// Two phones in one room: every message goes to both (the server echoes to its sender too).
struct Room {
  Room() : one(1, "alice"), two(2, "bob") {}
  void Pump() {
    for (Screen* from : {&one, &two}) {
      for (; delivered[from == &two] < from->sent.size(); ++delivered[from == &two]) {
        const auto& [ev, data] = from->sent[delivered[from == &two]];
        const nlohmann::json plain = nlohmann::json::parse(data.dump());
        one.screen->Socket().Handle(ev, plain);
        two.screen->Socket().Handle(ev, plain);
      }
    }
  }
  void Run(double seconds) {
    for (double t = 0; t + 1e-9 < seconds; t += kFrame) {
      one.Run(kFrame);
      two.Run(kFrame);
      Pump();
    }
  }
  void Pointer(engine::PointerPhase phase, Vec2 at) {
    one.app.input().Feed({phase, {at.x, at.y}, engine::PointerSpace::World});
    Run(kFrame);
  }
  Screen one, two;
  std::size_t delivered[2] = {0, 0};
};

}  // namespace

TEST(CarromScreen, TheWatchingPhoneMirrorsTheShotAndSettlesItTheSameWay) {
  Room room;
  room.Run(1.2);
  OfflineGameManager& a = room.one.screen->Manager();
  OfflineGameManager& b = room.two.screen->Manager();
  ASSERT_TRUE(a.isServer);
  ASSERT_FALSE(b.isServer);
  PhysicsWorld& wa = room.one.screen->World();
  PhysicsWorld& wb = room.two.screen->World();
  // Seat 2 sees the layout turned by 180 degrees.
  ASSERT_EQ(room.two.screen->Socket().posList.size(), 19u);
  EXPECT_EQ(wb.Position(b.pucks[1].gameObject), (Vec2{-wa.Position(a.pucks[1].gameObject).x,
                                                      -wa.Position(a.pucks[1].gameObject).y}));

  // Seat 1 slides to x = 0.45: seat 2's top striker glides to -0.45.
  const Vec2 handle = room.one.screen->downStrikerMover->HandlePosition();
  room.Pointer(engine::PointerPhase::Down, handle);
  room.Pointer(engine::PointerPhase::Move, {0.45f, handle.y});
  room.Pointer(engine::PointerPhase::Up, {0.45f, handle.y});
  room.Run(1.0);
  EXPECT_NEAR(wb.Position(room.two.screen->opponentStriker).x, -0.45f, 0.01f);

  // The aim shows on the other phone; the shot makes its striker solid there.
  const Vec2 at = wa.Position(room.one.screen->playerStriker);
  const Vec2 pull{at.x * 2.2f, at.y * 2.2f};
  room.Pointer(engine::PointerPhase::Down, at);
  room.Pointer(engine::PointerPhase::Move, pull);
  EXPECT_TRUE(room.two.screen->OppOfflineStriker->DotsShowing());
  room.Pointer(engine::PointerPhase::Up, pull);
  EXPECT_FALSE(room.two.screen->OppOfflineStriker->DotsShowing());
  room.Run(0.1);
  EXPECT_FALSE(wb.IsSensor(room.two.screen->Board().MainCollider(room.two.screen->opponentStriker)));

  room.Run(14.0);
  // Both settled the shot and agree on whose turn it is now, the scores and the board.
  EXPECT_TRUE(room.two.Logged("Calling round complete") || room.two.Logged("Calling round complete pocket"));
  EXPECT_EQ(a.playingPlayer == &a.player, b.playingPlayer == &b.opponentPlayer);
  EXPECT_EQ(a.player.score, b.opponentPlayer.score);
  EXPECT_EQ(a.opponentPlayer.score, b.player.score);
  ASSERT_EQ(a.pucks.size(), b.pucks.size());
  for (std::size_t k = 0; k < a.pucks.size(); ++k) {
    EXPECT_EQ(a.pucks[k].puckcolor, b.pucks[k].puckcolor) << k;
    const Vec2 pa = wa.Position(a.pucks[k].gameObject);
    const Vec2 pb = wb.Position(b.pucks[k].gameObject);
    EXPECT_NEAR(pa.x, -pb.x, 0.02f) << k;  // 0.02 units: under 4 mm
    EXPECT_NEAR(pa.y, -pb.y, 0.02f) << k;
  }
  // Nothing echoed back moved the shooting phone.s own board.
  EXPECT_TRUE(a.receivedData.empty());
}

TEST(CarromScreen, ShortPullDoesNotShootAndLongPullsAreCut) {
  Screen s;
  s.Run(1.2);
  OfflineStriker* striker = s.screen->myStriker;
  striker->numberOfDots = 50;
  s.Run(kFrame);
  EXPECT_EQ(striker->numberOfDots, 40);
  const Vec2 at = s.screen->World().Position(s.screen->playerStriker);
  s.Pointer(engine::PointerPhase::Down, at);
  s.Pointer(engine::PointerPhase::Move, {at.x + 0.2f, at.y - 0.3f});  // 0.36 long
  s.Pointer(engine::PointerPhase::Up, {at.x + 0.2f, at.y - 0.3f});
  EXPECT_EQ(s.Sent("CarromStrikeForce"), 0);
  EXPECT_FALSE(striker->DotsShowing());
  EXPECT_TRUE(s.screen->Manager().isPlayerTurn);

  s.Pointer(engine::PointerPhase::Down, at);
  s.Pointer(engine::PointerPhase::Move, {at.x, at.y - 4.0f});
  EXPECT_FLOAT_EQ(striker->arrow->rect.scale.x, 7.0f);
  EXPECT_NEAR(striker->ballFingerDiff.y, 1.5f, 1e-5f);
  const int angles = s.Sent("CarromStrikeAngel");
  s.Pointer(engine::PointerPhase::Move, {at.x, at.y - 4.0f});
  EXPECT_EQ(s.Sent("CarromStrikeAngel"), angles) << "a still aim sends nothing more";
  s.Pointer(engine::PointerPhase::Up, {at.x, at.y - 4.0f});
  ASSERT_EQ(s.Sent("CarromStrikeForce"), 1);
  EXPECT_FLOAT_EQ((*s.Last("CarromStrikeForce"))["ForceAngleY"].get<float>(),
                  1.5f * s.screen->Config().layout.shootingPowerY);
}

TEST(CarromScreen, RemoteSliderAndAimAreMirrored) {
  Screen s(2);  // the remote player has the first turn
  s.Run(1.2);
  s.screen->Manager().StrikeMoveSocket(0.8f);
  s.Run(1.0);
  EXPECT_NEAR(s.screen->World().Position(s.screen->opponentStriker).x, -0.8f, 0.01f);
  OfflineStriker* remote = s.screen->OppOfflineStriker;
  remote->SetSocketAngel(0.3f, 0.2f, 0.0f);
  EXPECT_FALSE(remote->DotsShowing());
  remote->SetSocketAngel(1.2f, 1.2f, 0.0f);
  EXPECT_TRUE(remote->DotsShowing());
  EXPECT_NEAR(remote->ballFingerDiff.x, -1.5f / std::sqrt(2.0f), 1e-5f);
  EXPECT_NEAR(remote->ballFingerDiff.y, -1.5f / std::sqrt(2.0f), 1e-5f);
  EXPECT_TRUE(s.Logged("Receive Angel : (1.2, 1.2, 0)"));
  EXPECT_EQ(s.Sent("CarromStrikeAngel"), 0) << "the mirrored aim is not sent back";
}

TEST(CarromScreen, SecondSeatTurnsTheBoardAndStatesShrinkWithSettledPieces) {
  Screen s(2);
  s.Run(kFrame);
  const CarromLayout& l = s.screen->Config().layout;
  OfflineGameManager& gm = s.screen->Manager();
  const auto& socket = s.screen->Socket();
  ASSERT_EQ(socket.posListOrg.size(), l.puckPositions.size());
  for (std::size_t k = 0; k < l.puckPositions.size(); ++k) {
    EXPECT_EQ(socket.posListOrg[k], l.puckPositions[k].position.y) << k;
    EXPECT_EQ(socket.posList[k], -l.puckPositions[k].position.y) << k;
    const Vec2 p = s.screen->World().Position(gm.allPuck[k]);
    EXPECT_EQ(p, (Vec2{-l.puckPositions[k].position.x, -l.puckPositions[k].position.y})) << k;
  }
}

TEST(CarromScreen, StatesCarryThreeVectorsPerPieceOnTheBoard) {
  Screen s;
  s.Run(1.2);
  OfflineGameManager& gm = s.screen->Manager();
  // Two pieces settled off the board (they fly to their icons and go).
  gm.DestroyPuck(gm.pucks[18].gameObject);
  gm.DestroyPuck(gm.pucks[17].gameObject);
  s.Run(1.5);
  ASSERT_EQ(gm.pucks.size(), 17u);
  EXPECT_EQ(s.screen->World().BodyCount(), 17u + 2 + 4 + 4 + 2) << "pieces, strikers, pockets, cushions, handles";
  PlaceAndShoot(s, -0.5f, {0.0f, -1.0f});
  s.Run(3.0);
  ASSERT_GT(s.Sent("TriggerPucks"), 0);
  EXPECT_EQ((*s.Last("TriggerPucks"))["BallData"].size(), 51u);
}

// The watching phone takes what went in from the shooter's states: its copy of a piece that runs
// on into a pocket between two states is not caught, a piece the states put on a drop point is,
// and the states after the settling change nothing.
TEST(CarromScreen, TheWatchingPhoneCountsThePocketsTheShooterReports) {
  Screen bob(2, "bob");
  bob.Run(1.2);
  OfflineGameManager& gm = bob.screen->Manager();
  PhysicsWorld& world = bob.screen->World();
  ASSERT_FALSE(gm.isServer);
  const nlohmann::json head = {{"PlayerID", "alice"}, {"TournamentID", "t1"}, {"PlayerNo", 1}, {"RoomId", "room1"}};
  auto with = [&](nlohmann::json extra) {
    nlohmann::json d = head;
    d.update(extra);
    return d;
  };
  const Vec2 drop = bob.screen->Board().Pockets()[0].dropPoint;  // in bob's frame
  // One state of alice's board (her frame: everything negated here), piece 1 at `at` moving `v`.
  float stamp = 1.0f;
  auto state = [&](Vec2 at, Vec2 v) {
    nlohmann::json balls = nlohmann::json::array();
    for (std::size_t k = 0; k < gm.pucks.size(); ++k) {
      const Vec2 p = k == 1 ? at : world.Position(gm.pucks[k].gameObject);
      const Vec2 w = k == 1 ? v : Vec2{};
      balls.push_back({{"x", -p.x}, {"y", -p.y}, {"z", 0}});
      balls.push_back({{"x", -w.x}, {"y", -w.y}, {"z", 0}});
      balls.push_back({{"x", 0}, {"y", -2.9}, {"z", 0}});
    }
    nlohmann::json striker = {{{"x", 0}, {"y", -1.0}, {"z", 0}}, {{"x", 0}, {"y", 0}, {"z", 0}}, {{"x", 0}, {"y", stamp}, {"z", 0}}};
    bob.screen->Socket().Handle("TriggerPucks", with({{"Timestamp", stamp}, {"BallData", balls}, {"StrikerData", striker}}));
    stamp += 0.22f;
  };
  auto caught = [&](GameObject piece) {
    for (const auto& g : gm.goaledColors)
      if (g.gameObject == piece) return true;
    return false;
  };
  const GameObject piece = gm.pucks[1].gameObject;
  bob.screen->Socket().Handle("CarromStrikeForce", with({{"ForceAngleX", 0}, {"ForceAngleY", 20}}));
  // Heading for the pocket, 0.3 units off: here it would roll in before the next state.
  const Vec2 toward = drop * (1.0f / drop.Length());
  state(drop - toward * 0.3f, toward * 4.0f);
  bob.Run(0.5);
  EXPECT_FALSE(caught(piece)) << "the shooter's piece has not gone in";
  // The shooter's piece stopped short; then a state with it on the drop point: it went in.
  state(drop - toward * 0.25f, {});
  bob.Run(0.2);
  EXPECT_FALSE(caught(piece));
  state(drop, {});
  bob.Run(0.1);
  EXPECT_TRUE(caught(piece));
  EXPECT_EQ(world.Position(piece), drop);
}

TEST(CarromFreePlace, CentreWhenFreeElseTheNearestClearPlace) {
  const float r = 0.08f, clear = 2 * r;
  EXPECT_EQ(NearestFreePlace({0, 0}, r, {}, 1.5f), (Vec2{0, 0}));
  EXPECT_EQ(NearestFreePlace({0, 0}, r, {{0.5f, 0.5f}}, 1.5f), (Vec2{0, 0}));
  // A crowd around the centre: the place found touches nothing and nothing nearer is free.
  const std::vector<std::vector<Vec2>> crowds = {
      {{0, 0}},
      {{0, 0}, {0.2f, 0}},
      {{0, 0}, {0.17f, 0}, {-0.17f, 0}, {0, 0.17f}, {0, -0.17f}, {0.12f, 0.12f}, {-0.12f, -0.12f}},
  };
  for (const auto& taken : crowds) {
    SCOPED_TRACE(taken.size());
    const Vec2 p = NearestFreePlace({0, 0}, r, taken, 1.5f);
    for (const Vec2& t : taken) EXPECT_GE((p - t).Length(), clear) << p.x << "," << p.y;
    const float d = p.Length();
    for (float a = 0; a < 6.28f; a += 0.05f)
      for (float q = 0; q + r * 0.5f < d; q += r * 0.125f) {
        const Vec2 nearer{q * std::cos(a), q * std::sin(a)};
        bool blocked = false;
        for (const Vec2& t : taken) blocked = blocked || (nearer - t).Length() < clear;
        EXPECT_TRUE(blocked) << "free at " << nearer.x << "," << nearer.y << " nearer than " << d;
      }
  }
  // Nothing free within reach: the centre, as before.
  EXPECT_EQ(NearestFreePlace({0, 0}, r, {{0, 0}}, 0.1f), (Vec2{0, 0}));
}

namespace {

// Takes pieces of the start layout off and sends them back one after another, as a foul does, and
// lets their slides end; where each came to rest.
std::vector<Vec2> PutBack(Screen& s, const std::vector<std::size_t>& which) {
  s.Run(1.2);
  const auto& pieces = s.screen->Board().StartPieces();
  for (std::size_t i : which) {
    // Taken off the board as a pocket takes it: its shape a sensor, switched off.
    s.screen->World().SetSensor(pieces[i].collider, true);
    s.screen->World().SetEnabled(pieces[i].collider, false);
  }
  for (std::size_t i : which) s.screen->SlidePuckToCentre(pieces[i].body);
  s.Run(1.2);
  std::vector<Vec2> at;
  for (std::size_t i : which) at.push_back(s.screen->World().Position(pieces[i].body));
  return at;
}

}  // namespace

TEST(CarromScreen, PiecesPutBackNeverLandOnAnotherAndBothPhonesAgreeWhere) {
  Screen one(1, "alice"), two(2, "bob");
  const std::vector<std::size_t> which = {5, 11, 17};
  const std::vector<Vec2> mine = PutBack(one, which), theirs = PutBack(two, which);
  const float r = one.screen->Config().layout.piece.radius;
  PhysicsWorld& world = one.screen->World();
  for (std::size_t k = 0; k < which.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_LT(mine[k].Length(), 8 * r) << "stays around the centre " << mine[k].x << "," << mine[k].y;
    // The other phone sees the board turned; the same place in its frame.
    EXPECT_NEAR(theirs[k].x, -mine[k].x, 1e-4f);
    EXPECT_NEAR(theirs[k].y, -mine[k].y, 1e-4f);
    for (std::size_t o = 0; o < one.screen->Board().StartPieces().size(); ++o) {
      if (o == which[k]) continue;
      const Vec2 p = world.Position(one.screen->Board().StartPieces()[o].body);
      EXPECT_GE((p - mine[k]).Length(), 2 * r - 1e-3f) << "piece " << o << " at " << p.x << "," << p.y;
    }
  }
}
