// Both phones settle every shot the same way whatever the timing: delayed messages, a shot shorter
// than one state interval, a shot in the last second of the turn, time-outs and hand-overs that
// come early or late. Two phones in one process on manual clocks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "TwoPhones.h"
#include "carrom/BoardDigest.h"

using namespace carrom;
using namespace carrom::test;

namespace {

// Slider place and pull-back of a dozen ordinary shots.
const std::pair<float, Vec2> kScript[] = {
    {0.0f, {0.0f, -1.8f}},   {0.45f, {0.3f, -1.6f}},  {-0.45f, {-0.3f, -1.6f}}, {0.2f, {-0.5f, -1.2f}},
    {-0.3f, {0.6f, -1.0f}},  {0.6f, {0.2f, -1.9f}},   {-0.6f, {-0.2f, -1.9f}},  {0.1f, {0.9f, -0.8f}},
    {-0.1f, {-0.9f, -0.8f}}, {0.35f, {0.0f, -1.4f}},  {-0.35f, {0.1f, -1.7f}},  {0.0f, {-0.1f, -2.0f}},
};

std::string Story(const DelayedRoom& room) {
  std::string out;
  for (const Phone* p : {&room.one, &room.two}) {
    const auto& g = p->gm();
    out += "seat " + std::to_string(p == &room.one ? 1 : 2) + ": open " + std::to_string(g.remoteRoundOpen) +
           " moving " + std::to_string(g.pucksInMovement) + " goaled " + std::to_string(g.goaledColors.size()) +
           " mine " + std::to_string(g.playingPlayer == &g.player) + " turn " + std::to_string(g.isPlayerTurn) +
           " ready " + std::to_string(p->Ready()) + "\n";
    for (std::size_t i = p->log.size() > 100000 ? p->log.size() - 100000 : 0; i < p->log.size(); ++i) out += "  " + p->log[i] + "\n";
  }
  return out;
}

}  // namespace

// Every packet 150 to 250 ms late, with jitter; a few jitter draws.
TEST(CarromSync, EveryShotOfAMatchSettlesAlikeWithMobileLatency) {
  for (unsigned seed = 1; seed <= 8; ++seed) {
    DelayedRoom room(60.0f, 0.15, 0.25, seed);
    room.Run(1.5);
    int shot = 0;
    for (const auto& [x, pull] : kScript) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " shot " + std::to_string(++shot));
      ASSERT_NE(room.Shoot(x, pull), nullptr);
      ASSERT_TRUE(room.RunUntilSettled()) << Story(room);
      ASSERT_EQ(Disagreement(room.one, room.two), "");
      // The detector saw the same board on both sides.
      EXPECT_EQ(room.one.gm().settledShots, room.two.gm().settledShots);
      EXPECT_EQ(room.one.gm().lastDigest, room.two.gm().lastDigest);
      EXPECT_EQ(room.one.gm().desyncCount + room.two.gm().desyncCount, 0);
    }
  }
}

// The striker straight into the near pocket ends before the first state would go: the board at
// rest still goes out, so the watching phone sees the foul (a point off and a penalty piece).
TEST(CarromSync, AShotShorterThanOneStateIntervalIsSettledAlike) {
  DelayedRoom room(60.0f, 0.2, 0.2);
  room.Run(1.5);
  room.one.gm().player.score = 2;
  room.two.gm().opponentPlayer.score = 2;
  const CarromLayout& l = room.one.screen->Config().layout;
  const float x = l.sliderBottom.rightEnd.x;
  const Vec2 to = room.one.screen->Board().Pockets()[1].position - Vec2{x, -1.42f};
  room.one.gm().a = 2;  // the next state would go ten steps after the shot
  const int before = room.one.sent["TriggerPucks"];
  ASSERT_EQ(room.Shoot(x, to * (-0.9f / to.Length())), &room.one);
  ASSERT_TRUE(room.RunUntilSettled()) << Story(room);
  EXPECT_EQ(room.one.sent["TriggerPucks"] - before, 1) << "only the board at rest";
  EXPECT_EQ(room.one.gm().player.score, 1);
  EXPECT_EQ(room.one.gm().pucks.size(), 20u);
  EXPECT_EQ(Disagreement(room.one, room.two), "");
  EXPECT_EQ(room.two.screen->Socket().match->opponentPlayer.score, 1);
}

// A shot released in the last moment of the turn reaches the watching phone after its own turn
// clock ran out: the watching phone waits for the shot instead of settling the turn early and
// charging a missed turn the shooter never had.
TEST(CarromSync, AShotInTheLastMomentOfTheTurnIsSettledAlike) {
  DelayedRoom room(10.0f, 0.25, 0.25);
  room.Run(1.5);
  room.Aim(room.one, 0.0f, {0.0f, -1.8f});
  ASSERT_TRUE(room.RunUntil([&] { return room.one.gm().fillAmount < 0.02f; }, 12.0));
  room.Release(room.one);
  ASSERT_EQ(room.one.sent["CarromStrikeForce"], 1) << "shot before the last hundredth of the turn";
  ASSERT_TRUE(room.RunUntilSettled()) << Story(room);
  EXPECT_EQ(Disagreement(room.one, room.two), "");
  EXPECT_EQ(room.two.gm().opponentlifeCounter, 0);
  EXPECT_EQ(room.two.Logged("Calling round complete timeup"), 0);
}

// The shooting phone's turn runs out: it settles the time-out (a pending red goes back) and hands
// over; the watching phone settles the same time-out when the hand-over comes, early or seconds
// late, and charges the missed turn to the same player.
TEST(CarromSync, ATimeOutIsSettledAlikeWhenTheHandOverComesLate) {
  for (const double delay : {0.2, 2.5}) {
    SCOPED_TRACE("hand-over delayed " + std::to_string(delay) + " s");
    DelayedRoom room(10.0f, delay, delay);
    room.Run(1.5);
    // Seat 1 pocketed the red in its last shot and has not covered it.
    for (Phone* p : {&room.one, &room.two}) {
      for (const Puck& piece : p->gm().pucks)
        if (piece.puckcolor == Color::RED) {
          p->gm().DestroyPuck(piece.gameObject);
          break;
        }
    }
    room.one.gm().player.playerPutQueen = true;
    room.two.gm().opponentPlayer.playerPutQueen = true;
    ASSERT_TRUE(room.RunUntil([&] { return room.two.gm().playingPlayer == &room.two.gm().player; }, 20.0));
    ASSERT_TRUE(room.RunUntilSettled()) << Story(room);
    EXPECT_EQ(Disagreement(room.one, room.two), "");
    EXPECT_EQ(room.one.gm().lifeCounter, 1);
    EXPECT_EQ(room.two.gm().opponentlifeCounter, 1);
    EXPECT_EQ(room.two.gm().pucks.size(), 19u) << "the pending red went back on both";
    EXPECT_FALSE(room.two.gm().opponentPlayer.playerPutQueen);
    EXPECT_EQ(room.two.Logged("Calling round complete timeup"), 1);
  }
}

// A peer that streams no board at rest: the watching phone settles once its copies rest and the
// states have stopped, and the turn (handed over early or late against that) passes the same way.
TEST(CarromSync, APeerThatSendsNoBoardAtRestStillPlaysTheMatch) {
  DelayedRoom room(60.0f, 0.15, 0.25);
  room.drop = &DelayedRoom::RestState;
  room.Run(1.5);
  int shot = 0;
  for (const auto& [x, pull] : kScript) {
    SCOPED_TRACE("shot " + std::to_string(++shot));
    ASSERT_NE(room.Shoot(x, pull), nullptr);
    ASSERT_TRUE(room.RunUntilSettled()) << Story(room);
    const auto& a = room.one.gm();
    const auto& b = room.two.gm();
    EXPECT_EQ(a.playingPlayer == &a.player, b.playingPlayer == &b.opponentPlayer);
  }
}

// The watching phone's board is made wrong where the shooter's states cannot mend it (a score, an
// extra piece, the red's state): after the next shot its digest differs from the shooter's, it
// says so in its log, counts it and takes the shooter's board.
TEST(CarromSync, TheDetectorFindsAWrongBoardOnTheWatchingPhoneAndRepairsIt) {
  DelayedRoom room(60.0f, 0.15, 0.25);
  room.Run(1.5);
  ASSERT_EQ(room.Shoot(0.0f, {0.0f, -1.8f}), &room.one);
  ASSERT_TRUE(room.RunUntilSettled()) << Story(room);
  ASSERT_EQ(Disagreement(room.one, room.two), "");
  Phone& shooter = room.one.Ready() ? room.one : room.two;
  Phone& watcher = &shooter == &room.one ? room.two : room.one;
  OfflineGameManager& w = watcher.gm();
  w.opponentPlayer.score += 1;
  w.queenAcquired = !w.queenAcquired;
  w.pucks.push_back({watcher.screen->CreatePuckAt(Color::BLACK, {0.9f, 0.3f, 0.0f}), Color::BLACK});
  ASSERT_NE(Disagreement(room.one, room.two), "");

  const int forces = shooter.sent["CarromStrikeForce"];
  for (const auto& [x, pull] : kScript) {  // a release over a piece does not shoot: the next one
    ASSERT_EQ(room.Shoot(x, pull), &shooter);
    ASSERT_TRUE(room.RunUntilSettled()) << Story(room);
    if (shooter.sent["CarromStrikeForce"] > forces) break;
  }
  ASSERT_EQ(w.settledShots, 2);
  EXPECT_EQ(w.desyncCount, 1);
  EXPECT_EQ(shooter.gm().desyncCount, 0);
  int logged = 0;
  for (const auto& line : watcher.log) logged += line.rfind("Board differs from the shooter's after shot 2: here ", 0) == 0;
  EXPECT_EQ(logged, 1);
  EXPECT_EQ(Disagreement(room.one, room.two), "");
  EXPECT_EQ(w.lastDigest, shooter.gm().lastDigest);
  EXPECT_EQ(BoardDigest(w.Snapshot()), BoardDigest(shooter.gm().Snapshot()));
}

// Scores 2:2 and seat 1 holding its striker aimed straight into the near pocket, not let go: a
// foul that costs it a point once shot.
namespace {
void AimTheNearPocketFoulAtTwoAll(DelayedRoom& room) {
  room.Run(1.5);
  for (Phone* p : {&room.one, &room.two}) {
    p->gm().player.score = 2;
    p->gm().opponentPlayer.score = 2;
  }
  const CarromLayout& l = room.one.screen->Config().layout;
  const float x = l.sliderBottom.rightEnd.x;
  const Vec2 to = room.one.screen->Board().Pockets()[1].position - Vec2{x, -1.42f};
  room.Aim(room.one, x, to * (-0.9f / to.Length()));
}
}  // namespace

// The match clock runs out while a foul is being settled (its point comes off a moment after the
// shot, on each phone in turn): both phones wait for it and show the same scores, so one does not
// read a tie where the other reads a win. With the board quiet the result comes at once.
TEST(CarromSync, TheResultWaitsForAShotStillSettlingWhenTheClockRunsOut) {
  struct Seen {
    int mine = -1, theirs = -1;
    double at = -1;
  };
  for (int tenths = 0; tenths <= 60; tenths += 2) {
    const double end = tenths / 10.0;  // seconds from the release to the end of the clock
    SCOPED_TRACE("the clock runs out " + std::to_string(end) + " s after the shot");
    DelayedRoom room(60.0f, 0.2, 0.2);
    AimTheNearPocketFoulAtTwoAll(room);
    // Both clocks read "00:00" from half a second left; they run alike, as two phones' nearly do.
    for (Phone* p : {&room.one, &room.two}) p->gm().secondsCount = static_cast<float>(0.5 + end);
    const double released = room.now;
    room.Release(room.one);
    Seen seen[2];
    room.RunUntil(
        [&] {
          for (int k = 0; k < 2; ++k) {
            Phone& p = k == 0 ? room.one : room.two;
            if (seen[k].at < 0 && p.screen->winShownCount > 0)
              seen[k] = {p.screen->Socket().playerScoreCnt1, p.screen->Socket().playerScoreCnt2, room.now - released};
          }
          return seen[0].at >= 0 && seen[1].at >= 0;
        },
        end + 15.0);
    ASSERT_GE(seen[0].at, 0) << Story(room);
    ASSERT_GE(seen[1].at, 0) << Story(room);
    EXPECT_EQ(seen[0].mine, 1) << "the foul costs the shooter its point";
    EXPECT_EQ(seen[0].mine, seen[1].theirs);
    EXPECT_EQ(seen[0].theirs, seen[1].mine);
    EXPECT_EQ(room.one.sent["CarromStrikeForce"], 1) << "nobody shoots after the clock";
  }
  // A quiet board in seat 1's turn: seat 1 shows the result the moment its clock is out, seat 2
  // gives a shot of seat 1 that may be on its way a moment to arrive.
  DelayedRoom room(60.0f, 0.2, 0.2);
  room.Run(1.5);
  for (Phone* p : {&room.one, &room.two}) p->gm().secondsCount = 1.5f;
  const double from = room.now;
  double shown[2] = {-1, -1};
  ASSERT_TRUE(room.RunUntil(
      [&] {
        for (int k = 0; k < 2; ++k)
          if (shown[k] < 0 && (k == 0 ? room.one : room.two).screen->winShownCount > 0) shown[k] = room.now - from;
        return shown[0] >= 0 && shown[1] >= 0;
      },
      4.0));
  EXPECT_NEAR(shown[0], 1.0, 0.1);
  EXPECT_NEAR(shown[1], 1.0 + 0.2, 0.1) << "seat 2 shows once seat 1's word that its clock ran out comes";
}

// The two clocks run seconds apart (the phones opened the match at different moments): seat 2's
// runs out first, in seat 1's turn. Seat 1 may still shoot until seat 2's word reaches it, and
// not after; a shot released before the word counts on both phones, so both show the same scores.
TEST(CarromSync, ClocksSecondsApartEndTheMatchOnTheSameShots) {
  struct Case {
    const char* name;
    double releasedAfter;  // seat 2's clock out, seconds; its word takes 0.2 s to arrive
    int shooterScore;      // the near-pocket foul costs seat 1 a point when it is shot
    int forces;
  } cases[] = {{"released before the word arrives", 0.1, 1, 1}, {"released after the word came", 2.0, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DelayedRoom room(60.0f, 0.2, 0.2);
    AimTheNearPocketFoulAtTwoAll(room);
    room.two.gm().secondsCount = 0.52f;
    room.one.gm().secondsCount = 5.0f;
    ASSERT_TRUE(room.RunUntil([&] { return room.two.gm().flag == 1; }, 1.0));
    room.Run(c.releasedAfter);
    room.Release(room.one);
    int seen[2][2] = {{-1, -1}, {-1, -1}};
    ASSERT_TRUE(room.RunUntil(
        [&] {
          for (int k = 0; k < 2; ++k) {
            Phone& p = k == 0 ? room.one : room.two;
            if (seen[k][0] < 0 && p.screen->winShownCount > 0) {
              seen[k][0] = p.screen->Socket().playerScoreCnt1;
              seen[k][1] = p.screen->Socket().playerScoreCnt2;
            }
          }
          return seen[0][0] >= 0 && seen[1][0] >= 0;
        },
        15.0))
        << Story(room);
    EXPECT_EQ(room.one.sent["CarromStrikeForce"], c.forces);
    EXPECT_EQ(seen[0][0], c.shooterScore);
    EXPECT_EQ(seen[0][0], seen[1][1]);
    EXPECT_EQ(seen[0][1], seen[1][0]);
  }
}

// The other phone never takes our word (it is lost here; a cheating phone ignores it) and shoots
// 3 s after our clock ran out: our result does not wait for that shot, only 2 s for the word.
TEST(CarromSync, AShotLetGoLongAfterOurWordIsNotWaitedFor) {
  DelayedRoom room(60.0f, 0.2, 0.2);
  room.drop = [](const std::string& ev, const std::string&) { return ev == "CarromTimeOver"; };
  AimTheNearPocketFoulAtTwoAll(room);
  room.two.gm().secondsCount = 0.52f;
  room.one.gm().secondsCount = 8.0f;
  ASSERT_TRUE(room.RunUntil([&] { return room.two.gm().flag == 1; }, 1.0));
  const double ranOut = room.now;
  ASSERT_TRUE(room.RunUntil([&] { return room.two.screen->winShownCount > 0; }, 5.0));
  EXPECT_NEAR(room.now - ranOut, OfflineGameManager::kEndWordWaitSeconds, 0.1);
  room.Run(3.0 - (room.now - ranOut));
  room.Release(room.one);
  room.Run(5.0);
  EXPECT_EQ(room.one.sent["CarromStrikeForce"], 1);
  EXPECT_EQ(room.two.screen->Socket().playerScoreCnt1, 2);
  EXPECT_EQ(room.two.screen->Socket().playerScoreCnt2, 2) << "the late shot's foul is not in seat 2's result";
}

// A word that the other clock ran out, with most of ours left (a lying or broken phone that would
// end the match while ahead), does not end ours: seat 1 plays on and can shoot.
TEST(CarromSync, AWordOfTheClocksEndFarFromOursIsNotTaken) {
  DelayedRoom room(60.0f, 0.2, 0.2);
  room.Run(1.5);
  room.two.gm().secondsCount = 0.52f;
  room.one.gm().secondsCount = 30.0f;
  room.Run(1.0);
  ASSERT_EQ(room.two.gm().flag, 1);
  ASSERT_EQ(room.two.sent["CarromTimeOver"], 1);
  EXPECT_EQ(room.one.gm().flag, 0);
  EXPECT_EQ(room.one.screen->winShownCount, 0);
  ASSERT_NE(room.Shoot(0.0f, {0.0f, -1.8f}), nullptr);
  EXPECT_EQ(room.one.sent["CarromStrikeForce"], 1);
}

// The digest reads colours, grid places, scores and the red; it is the same for a board and its
// copy turned by 180 degrees into seat 1's frame, and a place off by less than the grid's half
// leaves it alone.
TEST(CarromSync, DigestOfTheSettledBoard) {
  BoardSnapshot a;
  a.pieces = {{Color::WHITE, {0.5f, -0.25f}}, {Color::BLACK, {-1.0f, 1.2f}}, {Color::RED, {0.0f, 0.0f}}};
  a.scores[0] = 2;
  const std::string base = BoardDigest(a);
  EXPECT_EQ(base.size(), 16u);
  EXPECT_EQ(BoardDigestText(a), "W50,-25;B-100,120;R0,0;|2:0|000");
  struct Case {
    const char* what;
    std::function<void(BoardSnapshot&)> change;
    bool same;
  } cases[] = {
      {"a place within the grid", [](BoardSnapshot& b) { b.pieces[0].position.x += 0.004f; }, true},
      {"a place beyond it", [](BoardSnapshot& b) { b.pieces[0].position.x += 0.02f; }, false},
      {"a colour", [](BoardSnapshot& b) { b.pieces[1].color = Color::WHITE; }, false},
      {"a piece more", [](BoardSnapshot& b) { b.pieces.push_back({Color::BLACK, {}}); }, false},
      {"the order", [](BoardSnapshot& b) { std::swap(b.pieces[0], b.pieces[1]); }, false},
      {"a score", [](BoardSnapshot& b) { b.scores[1] = 1; }, false},
      {"a pending red", [](BoardSnapshot& b) { b.redPending[1] = true; }, false},
      {"the red covered", [](BoardSnapshot& b) { b.redCovered = true; }, false},
  };
  for (const Case& c : cases) {
    BoardSnapshot b = a;
    c.change(b);
    EXPECT_EQ(BoardDigest(b) == base, c.same) << c.what;
  }
}
