// Two phones of one room with human players: what one decides, the other replays, and both agree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SnakePhone.h"
#include "snake/SnakeRealtime.h"

namespace {

using snaketest::SnakePhone;
using snake::SnakeEnd;
using snake::SnakeOutcome;

// The room between the two: every message reaches both members (the sender gets its echo), in
// send order, as text that is parsed again on arrival.
struct Room {
  SnakePhone a{1};
  SnakePhone b{2};
  std::size_t deliveredA = 0, deliveredB = 0;
  bool hold = false;  // messages wait in the room until released

  void Deliver() {
    if (hold) return;
    for (; deliveredA < a.sent.size(); ++deliveredA) Both(a.sent[deliveredA]);
    for (; deliveredB < b.sent.size(); ++deliveredB) Both(b.sent[deliveredB]);
  }
  void Both(const snaketest::Sent& s) {
    const nlohmann::json data = nlohmann::json::parse(s.data.dump());
    EXPECT_TRUE(a.m().Handle(s.ev, data));
    EXPECT_TRUE(b.m().Handle(s.ev, data));
  }
  void Run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += 0.02) {
      a.Frame();
      b.Frame();
      Deliver();
    }
  }
  SnakePhone& Mover() { return a.m().LocalTurn() ? a : b; }
  // Both phones tell the same story: cells, lives (ours on one are theirs on the other), turn.
  void ExpectAgree(const std::string& when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(a.m().yellowPasa.pasaCurrentNo, b.m().yellowPasa.pasaCurrentNo);
    EXPECT_EQ(a.m().redPasa.pasaCurrentNo, b.m().redPasa.pasaCurrentNo);
    EXPECT_EQ(a.m().cntPlayer1, b.m().cntPlayer2);
    EXPECT_EQ(a.m().cntPlayer2, b.m().cntPlayer1);
    EXPECT_NE(a.m().LocalTurn(), b.m().LocalTurn());
  }
};

TEST(SnakeTwoPhones, AWholeMatchPlayedByTapsEndsAgreedOnBothPhones) {
  Room r;
  r.a.randomFaces = r.b.randomFaces = true;
  r.b.rng.seed(11);
  int turns = 0;
  int skipped = 0;
  while (r.a.results.empty() && turns < 600) {
    SnakePhone& p = r.Mover();
    // Now and then a player lets the ring run out, costing a life but not the match.
    const bool idle = turns % 37 == 36 && p.m().cntPlayer1 < 2;
    if (idle) {
      ++skipped;
      while (&r.Mover() == &p) r.Run(0.5);
    } else {
      ASSERT_TRUE(p.Roll());
      r.Run(1.3);
      if (p.m().isClickDice) {
        ASSERT_TRUE(p.TapOwnToken());
      }
      for (int i = 0; i < 40 && &r.Mover() == &p && p.results.empty(); ++i) r.Run(0.1);
    }
    // The other phone takes the turn once its replay of the move is over.
    for (int i = 0; i < 30 && r.a.m().LocalTurn() == r.b.m().LocalTurn() && p.results.empty(); ++i) r.Run(0.1);
    ++turns;
    if (p.results.empty()) r.ExpectAgree("after turn " + std::to_string(turns));
  }
  r.Run(1);
  ASSERT_EQ(r.a.results.size(), 1u);
  ASSERT_EQ(r.b.results.size(), 1u);
  EXPECT_EQ(r.a.results[0].reason, SnakeEnd::ReachedHundred);
  EXPECT_EQ(r.b.results[0].reason, SnakeEnd::ReachedHundred);
  EXPECT_NE(r.a.results[0].outcome, r.b.results[0].outcome);
  EXPECT_NE(r.a.results[0].outcome, SnakeOutcome::Tie);
  EXPECT_EQ(r.a.m().yellowPasa.pasaCurrentNo, r.b.m().yellowPasa.pasaCurrentNo);
  EXPECT_EQ(r.a.m().redPasa.pasaCurrentNo, r.b.m().redPasa.pasaCurrentNo);
  EXPECT_GT(skipped, 0);
  EXPECT_GT(turns, 20);
  // Turn by turn, the two phones tell the same story.
  ASSERT_EQ(r.a.turns.size(), r.b.turns.size());
  int timedOut = 0;
  for (std::size_t i = 0; i < r.a.turns.size(); ++i) {
    const snake::SnakeTurn &x = r.a.turns[i], &y = r.b.turns[i];
    SCOPED_TRACE("move " + std::to_string(i + 1));
    EXPECT_EQ(x.move, static_cast<int>(i) + 1);
    EXPECT_EQ(y.move, x.move);
    EXPECT_EQ(y.by, x.by);
    EXPECT_EQ(y.roll, x.roll);
    EXPECT_EQ(std::vector<int>(y.cells, y.cells + 2), std::vector<int>(x.cells, x.cells + 2));
    EXPECT_EQ(std::vector<int>(y.lives, y.lives + 2), std::vector<int>(x.lives, x.lives + 2));
    if (i > 0) {
      EXPECT_NE(x.by, r.a.turns[i - 1].by);  // turns alternate
    }
    timedOut += x.roll == 0;
  }
  EXPECT_EQ(timedOut, skipped);
  EXPECT_EQ(r.a.turns.back().cells[r.a.results[0].outcome == SnakeOutcome::Win ? 0 : 1], 100);
  EXPECT_EQ(r.a.m().cntPlayer1 + r.a.m().cntPlayer2, skipped);
}

TEST(SnakeTwoPhones, TheIdlePlayersOwnPhoneTakesItsLivesAndTheOtherWinsOnTheFourth) {
  Room r;
  // Seat 1 plays its turns; seat 2 never touches its phone.
  for (int turn = 0; turn < 12 && r.a.results.empty(); ++turn) {
    while (!r.a.m().LocalTurn() && r.a.results.empty()) r.Run(0.5);
    if (!r.a.results.empty()) break;
    r.a.faces = {1};
    r.a.Roll();
    r.Run(1.3);
    r.a.TapOwnToken();
    r.Run(0.5);
    r.ExpectAgree("turn " + std::to_string(turn));
  }
  r.Run(1);
  ASSERT_EQ(r.a.results.size(), 1u);
  ASSERT_EQ(r.b.results.size(), 1u);
  EXPECT_EQ(r.a.results[0].outcome, SnakeOutcome::Win);
  EXPECT_EQ(r.a.results[0].reason, SnakeEnd::OpponentLivesLost);
  EXPECT_TRUE(r.a.m().isOtherPlayLeft);
  EXPECT_EQ(r.b.results[0].outcome, SnakeOutcome::Loss);
  EXPECT_TRUE(r.b.m().isTimeFinish);
  EXPECT_EQ(r.a.m().cntPlayer2, 3);
  EXPECT_EQ(r.a.m().cntPlayer1, 0);
  // Seat 1's phone never ran a time-out of its own for seat 2's turns.
  EXPECT_EQ(r.a.Count("TimeOutSound"), 0);
  EXPECT_EQ(r.b.Count("TimeOutSound"), 4);
}

TEST(SnakeTwoPhones, TheTurnChangeWaitsForTheReplayedMoveToEnd) {
  Room r;
  r.a.m().yellowPasa.pasaCurrentNo = r.b.m().yellowPasa.pasaCurrentNo = 3;
  r.hold = true;
  r.a.faces = {4};
  r.a.Roll();
  r.Run(1.3);
  r.a.TapOwnToken();
  r.Run(2.0);  // 3 + 4 = 7, up the ladder to 29 on the mover's phone
  ASSERT_EQ(r.a.m().yellowPasa.pasaCurrentNo, 29);
  ASSERT_FALSE(r.a.m().LocalTurn());
  r.hold = false;
  r.Run(0.02);  // roll, move and hand-over arrive together
  EXPECT_FALSE(r.b.m().LocalTurn());
  EXPECT_TRUE(r.b.m().MoveRunning());
  r.Run(2.0);
  EXPECT_EQ(r.b.m().yellowPasa.pasaCurrentNo, 29);
  EXPECT_TRUE(r.b.m().LocalTurn());
  EXPECT_EQ(r.b.m().cntPlayer2, 0);  // a move came: no time-out
  r.ExpectAgree("after the ladder");
}

// The two clocks never read 00:00 at the same moment (the phones opened the match apart, and
// messages take time): whichever runs out first, and whatever is on its way, both phones end the
// match on the same settled turn.
TEST(SnakeTwoPhones, BothPhonesEndOnTheSameTurnWhicheverClockRunsOutFirst) {
  struct Case {
    const char* name;
    float secondsA, secondsB;  // left on each clock as seat 1 (a) begins its turn
    bool holdHandOver;         // seat 1's messages wait in the room until b's clock has run out
    int face;                  // seat 1's roll, moved at once; 0: seat 1 never rolls
    std::size_t turns;         // settled turns the result stands on
  } cases[] = {
      {"b runs out while a's hand-over is on its way", 5.0f, 3.0f, true, 2, 1},
      {"b runs out first and a plays its whole turn", 10.0f, 1.0f, false, 3, 1},
      {"a runs out before it rolls", 1.0f, 8.0f, false, 0, 0},
      {"a runs out while its move is under way, then b", 2.0f, 2.5f, false, 3, 1},
      {"b runs out first, then a while its move is under way", 2.0f, 1.2f, false, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Room r;
    r.a.m().yellowPasa.pasaCurrentNo = r.b.m().yellowPasa.pasaCurrentNo = 20;
    r.a.m().redPasa.pasaCurrentNo = r.b.m().redPasa.pasaCurrentNo = 21;
    r.a.m().secondsCount = c.secondsA;
    r.b.m().secondsCount = c.secondsB;
    r.hold = c.holdHandOver;
    if (c.face > 0) {
      r.a.faces = {c.face};
      ASSERT_TRUE(r.a.Roll());
      r.Run(1.3);
      ASSERT_TRUE(r.a.m().isClickDice);
      ASSERT_TRUE(r.a.TapOwnToken());
    }
    if (c.holdHandOver) {
      while (!r.b.m().flag) r.Run(0.02);
      ASSERT_FALSE(r.a.m().LocalTurn()) << "the hand-over went out before b's clock ran out";
      EXPECT_TRUE(r.b.results.empty()) << "b waits for a's turn to end";
      r.hold = false;
    }
    r.Run(3);
    ASSERT_EQ(r.a.results.size(), 1u);
    ASSERT_EQ(r.b.results.size(), 1u);
    const snake::SnakeResult &x = r.a.results[0], &y = r.b.results[0];
    EXPECT_EQ(x.reason, SnakeEnd::Clock);
    EXPECT_EQ(y.reason, SnakeEnd::Clock);
    EXPECT_EQ(x.localCell, y.opponentCell);
    EXPECT_EQ(x.opponentCell, y.localCell);
    EXPECT_EQ(x.localCell, 20 + (c.turns > 0 ? c.face : 0));
    EXPECT_EQ(x.outcome, snake::ClockOutcome(x.localCell, x.opponentCell));
    EXPECT_EQ(y.outcome, snake::ClockOutcome(y.localCell, y.opponentCell));
    ASSERT_EQ(r.a.turns.size(), c.turns);
    ASSERT_EQ(r.b.turns.size(), c.turns);
    for (std::size_t i = 0; i < c.turns; ++i) {
      EXPECT_EQ(std::vector<int>(r.a.turns[i].cells, r.a.turns[i].cells + 2),
                std::vector<int>(r.b.turns[i].cells, r.b.turns[i].cells + 2));
      EXPECT_EQ(r.a.turns[i].by, r.b.turns[i].by);
    }
  }
}

TEST(SnakeTwoPhones, MessagesThatDoNotFitChangeNothing) {
  // Seat 2's phone, in seat 1's turn, with seat 1's token on 10.
  auto base = [](const char* ev) {
    nlohmann::json d = {{"PlayerID", "\"player1\""}, {"TournamentID", "t1"}, {"RoomId", "room1"}, {"PlayerNo", 1}};
    if (std::string(ev) == "SnakeDiceData") d["DiceNo"] = 4;
    if (std::string(ev) == "SnakeData") {
      d["TokenNo"] = 1;
      d["TokenMove"] = 4;
    }
    if (std::string(ev) == "SnakeDiceChangeData") d["PlayerNo"] = 2;
    if (std::string(ev) == "SnakeTimeOverData") d["Moves"] = 0;
    return d;
  };
  struct Case {
    const char* name;
    const char* ev;
    const char* key;
    nlohmann::json value;
  } cases[] = {
      {"own echo", "SnakeData", "PlayerID", "\"player2\""},
      {"other room", "SnakeData", "RoomId", "room2"},
      {"other tournament", "SnakeData", "TournamentID", "t2"},
      {"our own seat", "SnakeData", "PlayerNo", 2},
      {"the other token", "SnakeData", "TokenNo", 2},
      {"a face no die has", "SnakeData", "TokenMove", 9},
      {"a face as text", "SnakeData", "TokenMove", "4"},
      {"a half step", "SnakeData", "TokenMove", 2.5},
      {"turn change to the other seat", "SnakeDiceChangeData", "PlayerNo", 1},
      {"turn change from another room", "SnakeDiceChangeData", "RoomId", "room2"},
      {"roll from our seat", "SnakeDiceData", "PlayerNo", 2},
      {"the clock's end with most of our clock left", "SnakeTimeOverData", "Moves", 0},
      {"the clock's end from our own seat", "SnakeTimeOverData", "PlayerNo", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SnakePhone p(2);
    p.m().yellowPasa.pasaCurrentNo = 10;
    nlohmann::json d = base(c.ev);
    d[c.key] = c.value;
    EXPECT_TRUE(p.m().Handle(c.ev, d));
    p.Run(3);
    EXPECT_EQ(p.m().yellowPasa.pasaCurrentNo, 10);
    EXPECT_FALSE(p.m().LocalTurn());
    EXPECT_EQ(p.m().cntPlayer2, 0);
    EXPECT_EQ(p.Count("RollDice_Start_Sound"), 0);
    EXPECT_TRUE(p.results.empty());
  }
  {
    SCOPED_TRACE("a move that differs from its roll, a repeat, and a move in our turn");
    SnakePhone p(2);
    p.m().yellowPasa.pasaCurrentNo = 10;
    p.m().Handle("SnakeDiceData", base("SnakeDiceData"));
    nlohmann::json other = base("SnakeData");
    other["TokenMove"] = 5;
    p.m().Handle("SnakeData", other);
    p.Run(3);
    EXPECT_EQ(p.m().yellowPasa.pasaCurrentNo, 10);
    p.m().Handle("SnakeData", base("SnakeData"));
    p.m().Handle("SnakeData", base("SnakeData"));
    p.Run(3);
    EXPECT_EQ(p.m().yellowPasa.pasaCurrentNo, 14);
    p.m().Handle("SnakeDiceChangeData", base("SnakeDiceChangeData"));
    p.m().Handle("SnakeDiceChangeData", base("SnakeDiceChangeData"));  // repeated: still one turn
    EXPECT_TRUE(p.m().LocalTurn());
    EXPECT_EQ(p.m().cntPlayer2, 0);
    p.m().Handle("SnakeData", base("SnakeData"));  // late, in our turn
    p.Run(3);
    EXPECT_EQ(p.m().yellowPasa.pasaCurrentNo, 14);
    EXPECT_FALSE(p.m().Handle("CarromTurn", base("SnakeData")));
  }
  {
    SCOPED_TRACE("a roll that cannot be used, then the hand-over: no life lost");
    SnakePhone p(2);
    p.m().yellowPasa.pasaCurrentNo = 97;
    p.m().Handle("SnakeDiceData", base("SnakeDiceData"));
    p.m().Handle("SnakeDiceChangeData", base("SnakeDiceChangeData"));
    EXPECT_TRUE(p.m().LocalTurn());
    EXPECT_EQ(p.m().cntPlayer2, 0);
  }
  {
    SCOPED_TRACE("a roll and a move that come before the screen has started are replayed once it has");
    snake::SnakeRoomMessage("SnakeDiceData", base("SnakeDiceData"));
    snake::SnakeRoomMessage("SnakeData", base("SnakeData"));
    SnakePhone p(2, false, 30, "", snake::SnakeTakeEarlyMessages);
    p.Run(3);
    EXPECT_EQ(p.m().yellowPasa.pasaCurrentNo, 4);
    snake::SnakeRoomMessage("SnakeDiceChangeData", base("SnakeDiceChangeData"));  // a started screen takes it at once
    EXPECT_TRUE(p.m().LocalTurn());
  }
  {
    SCOPED_TRACE("the other player leaves: a walk-over, once");
    SnakePhone p(2);
    p.m().OtherPlayerLeft();
    p.m().OtherPlayerLeft();
    ASSERT_EQ(p.results.size(), 1u);
    EXPECT_EQ(p.results[0].outcome, SnakeOutcome::Win);
    EXPECT_EQ(p.results[0].reason, SnakeEnd::OpponentLeft);
  }
}

}  // namespace
