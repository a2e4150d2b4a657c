// One phone's match: rolls, taps, moves, hand-overs, the rings and lives, the clock, the computer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SnakePhone.h"
#include "engine/ui/Text.h"

namespace {

using snaketest::SnakePhone;
using snake::SnakeEnd;
using snake::SnakeOutcome;

std::vector<std::string> Keys(const nlohmann::ordered_json& data) {
  std::vector<std::string> out;
  for (auto it = data.begin(); it != data.end(); ++it) out.push_back(it.key());
  return out;
}

TEST(SnakeMatch, ARollATapAndTheHandOverGoOutAsTheirMessages) {
  SnakePhone p(1);
  ASSERT_TRUE(p.m().isDiceClick);
  p.faces = {3};
  ASSERT_TRUE(p.Roll());
  ASSERT_EQ(p.Names(), std::vector<std::string>{"SnakeDiceData"});
  const auto& dice = p.sent[0].data;
  EXPECT_EQ(Keys(dice), (std::vector<std::string>{"PlayerID", "TournamentID", "DiceNo", "PlayerNo", "DiceManageCnt", "RoomId"}));
  EXPECT_EQ(dice["PlayerID"], "\"player1\"");
  EXPECT_EQ(dice["DiceNo"], 3);
  EXPECT_EQ(dice["PlayerNo"], 1);
  EXPECT_EQ(dice["DiceManageCnt"], 0);
  EXPECT_EQ(dice["RoomId"], "room1");

  // A second roll in the same turn, and a tap before the face shows, do nothing.
  p.Roll();
  EXPECT_TRUE(p.TapOwnToken());
  p.Run(0.5);
  EXPECT_EQ(p.sent.size(), 1u);
  EXPECT_EQ(p.m().LocalPasa().pasaCurrentNo, 0);
  p.Run(0.8);
  EXPECT_FALSE(p.m().LocalPasa().isStopZoom);  // the token pulses, waiting for the tap
  EXPECT_EQ(p.app.Find("Snake/PasaButtonClick/pasaNoTxt")->GetComponent<engine::ui::Text>()->text, "3");

  p.TapCell(5);  // not the token's cell
  EXPECT_EQ(p.sent.size(), 1u);
  p.TapOwnToken();
  ASSERT_EQ(p.Names(), (std::vector<std::string>{"SnakeDiceData", "SnakeData"}));
  const auto& move = p.sent[1].data;
  EXPECT_EQ(Keys(move), (std::vector<std::string>{"PlayerID", "TournamentID", "PlayerNo", "TokenNo", "TokenMove", "RoomId"}));
  EXPECT_EQ(move["TokenNo"], 1);
  EXPECT_EQ(move["TokenMove"], 3);
  EXPECT_FALSE(p.m().isDiceClick);
  EXPECT_EQ(p.m().LocalPasa().pasaCurrentNo, 1);  // the first step sets out at once
  p.TapOwnToken();  // a second tap while moving
  p.Run(0.35);
  EXPECT_EQ(p.m().LocalPasa().pasaCurrentNo, 2);  // one cell per 0.3 s
  p.Run(0.7);
  EXPECT_EQ(p.m().LocalPasa().pasaCurrentNo, 3);
  ASSERT_EQ(p.Names().back(), "SnakeDiceChangeData");
  EXPECT_EQ(p.sent.size(), 3u);
  const auto& change = p.sent[2].data;
  EXPECT_EQ(Keys(change), (std::vector<std::string>{"PlayerID", "TournamentID", "PlayerNo", "RoomId"}));
  EXPECT_EQ(change["PlayerNo"], 2);  // the seat that moves next
  EXPECT_FALSE(p.m().LocalTurn());
  EXPECT_EQ(p.Count("TokenMoveSound"), 3);
}

TEST(SnakeMatch, SeatTwoHandsTheTurnToSeatOneAndWaitsItsTurn) {
  SnakePhone p(2);
  EXPECT_FALSE(p.m().isDiceClick);
  p.Roll();
  EXPECT_TRUE(p.sent.empty());
  EXPECT_TRUE(p.app.Find("Snake/turnGenObj/turnObj")->activeSelf());  // the not-your-turn notice
  p.Run(2);
  EXPECT_FALSE(p.app.Find("Snake/turnGenObj/turnObj")->activeSelf());
}

TEST(SnakeMatch, LaddersSnakesUnusableRollsAndTheWin) {
  struct Case {
    const char* name;
    int from, face, to;
    bool moves;           // the roll can be used
    bool win;
  } cases[] = {
      {"ladder from 7", 3, 4, 29, true, false},
      {"snake from 39", 35, 4, 18, true, false},
      {"94 rolls 5 to 99", 94, 5, 99, true, false},
      {"96 rolls 4: unusable", 96, 4, 96, false, false},
      {"99 rolls 5: unusable", 99, 5, 99, false, false},
      {"99 rolls 6: one step and the win", 99, 6, 100, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SnakePhone p(1);
    p.m().LocalPasa().pasaCurrentNo = c.from;
    p.faces = {c.face};
    p.Roll();
    p.Run(1.3);
    if (c.moves) {
      ASSERT_TRUE(p.TapOwnToken());
    }
    p.Run(3.5);
    EXPECT_EQ(p.m().LocalPasa().pasaCurrentNo, c.to);
    const auto names = p.Names();
    EXPECT_EQ(std::count(names.begin(), names.end(), "SnakeData"), c.moves ? 1 : 0);
    if (c.win) {
      ASSERT_EQ(p.results.size(), 1u);
      EXPECT_EQ(p.results[0].outcome, SnakeOutcome::Win);
      EXPECT_EQ(p.results[0].reason, SnakeEnd::ReachedHundred);
      EXPECT_EQ(names.back(), "SnakeData");  // no hand-over after the win
    } else {
      EXPECT_TRUE(p.results.empty());
      EXPECT_EQ(names.back(), "SnakeDiceChangeData");
      EXPECT_FALSE(p.m().LocalTurn());
    }
    EXPECT_EQ(p.Count("TokenKillSound"), c.to < c.from ? 1 : 0);
  }
}

TEST(SnakeMatch, TokensSharingACellStandSideBySide) {
  SnakePhone p(1);
  p.m().yellowPasa.pasaCurrentNo = 40;
  p.m().redPasa.pasaCurrentNo = 40;
  const auto cell = p.m().Config().board->allObj[40];
  const float size = p.m().Config().board->cellSize;
  EXPECT_FLOAT_EQ(p.m().PlacedAt(p.m().yellowPasa).x, cell.x - 0.1f * size);
  EXPECT_FLOAT_EQ(p.m().PlacedAt(p.m().redPasa).x, cell.x + 0.1f * size);
  EXPECT_FLOAT_EQ(p.m().PlacedAt(p.m().redPasa).y, cell.y);
  p.m().redPasa.pasaCurrentNo = 41;
  EXPECT_FLOAT_EQ(p.m().PlacedAt(p.m().yellowPasa).x, cell.x);
}

TEST(SnakeMatch, AnIdlePlayerLosesALifeEachRingAndTheMatchOnTheFourth) {
  SnakePhone p(1, /*computer=*/true);
  auto* ring = p.Img("timerFillImg1");
  ASSERT_NE(ring, nullptr);
  p.Run(4.9);
  EXPECT_EQ(p.Count("TickTimerSound"), 0);
  p.Run(0.2);  // half of a 10 s ring
  EXPECT_EQ(p.Count("TickTimerSound"), 1);
  p.Run(4.0);
  EXPECT_EQ(p.Count("TickTimerSound"), 5);  // once a second while the ring runs
  EXPECT_NEAR(ring->fillAmount, 0.09f, 0.03f);
  int turns = 0;
  // Each time-out hands the turn to the computer, which moves and gives it back.
  while (p.results.empty() && turns < 400) {
    p.Run(1);
    ++turns;
  }
  ASSERT_EQ(p.results.size(), 1u);
  EXPECT_EQ(p.m().cntPlayer1, 3);
  EXPECT_TRUE(p.m().isTimeFinish);
  EXPECT_EQ(p.results[0].outcome, SnakeOutcome::Loss);
  EXPECT_EQ(p.results[0].reason, SnakeEnd::LivesLost);
  EXPECT_EQ(p.Count("TimeOutSound"), 4);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(p.Img("box1Lifes/life (" + std::to_string(i) + ")")->tint, p.m().Config().lifeOffColor);
  // Decided: the rings and lives stand still.
  p.Run(30);
  EXPECT_EQ(p.Count("TimeOutSound"), 4);
}

TEST(SnakeMatch, ATimeOutWhileTheDieRollsOrTheRollWaitsLeavesNoMoveBehind) {
  SnakePhone p(1, /*computer=*/true);
  p.faces = {2};
  p.Run(9.0);
  p.Roll();
  p.Run(1.1);  // the ring runs out before the face shows
  EXPECT_FALSE(p.m().LocalTurn());
  p.Run(0.3);
  p.TapOwnToken();
  EXPECT_EQ(p.m().LocalPasa().pasaCurrentNo, 0);
  EXPECT_EQ(p.m().cntPlayer1, 1);
  EXPECT_TRUE(std::none_of(p.sent.begin(), p.sent.end(), [](const auto& s) { return s.ev == "SnakeData"; }));
}

TEST(SnakeMatch, TheMatchClockEndsTheMatchForTheTokenFurtherAheadAtTheLastSettledTurn) {
  struct Case {
    int mine, theirs;
    bool moveUnderWay;  // our move, rolled into the clock's last seconds, does not count
    SnakeOutcome outcome;
  } cases[] = {{30, 12, false, SnakeOutcome::Win},
               {12, 30, false, SnakeOutcome::Loss},
               {22, 22, false, SnakeOutcome::Tie},
               {22, 22, true, SnakeOutcome::Tie}};
  for (const Case& c : cases) {
    SnakePhone p(2, false, 1.0f);
    auto* clock = p.app.Find("Snake/timerTxt")->GetComponent<engine::ui::Text>();
    EXPECT_EQ(clock->text, "01:00");
    p.m().LocalPasa().pasaCurrentNo = c.mine;
    p.m().OpponentPasa().pasaCurrentNo = c.theirs;
    // Seat 1's turn ends (its phone says so); the cells as they stand are the settled ones.
    p.m().Handle("SnakeDiceChangeData", {{"PlayerID", "\"player1\""}, {"TournamentID", "t1"}, {"PlayerNo", 2}, {"RoomId", "room1"}});
    ASSERT_TRUE(p.m().LocalTurn());
    p.Run(40);
    EXPECT_EQ(clock->text, "00:20");
    EXPECT_TRUE(p.results.empty());
    if (c.moveUnderWay) {
      p.Run(17.5);
      p.faces = {3};
      p.Roll();
      p.Run(1.3);
      ASSERT_TRUE(p.TapOwnToken());
    }
    p.Run(c.moveUnderWay ? 0.8 : 19.6);
    EXPECT_EQ(clock->text, "00:00");
    ASSERT_EQ(p.results.size(), 1u);
    EXPECT_EQ(p.results[0].reason, SnakeEnd::Clock);
    EXPECT_EQ(p.results[0].outcome, c.outcome);
    EXPECT_TRUE(p.m().flag);
  }
}

TEST(SnakeMatch, TheComputerInSeatOneRollsFirstAndPlaysItsTurn) {
  SnakePhone p(2, /*computer=*/true);
  EXPECT_FALSE(p.m().LocalTurn());
  p.Run(0.28);
  EXPECT_EQ(p.Count("RollDice_Start_Sound"), 0);
  p.Run(0.1);  // 0.3 s: the computer's wait
  EXPECT_EQ(p.Count("RollDice_Start_Sound"), 1);
  p.Run(2.5 + 0.3 + 0.1);  // reveal, move of its first roll (a 1 from the low draws)
  EXPECT_EQ(p.m().OpponentPasa().pasaCurrentNo, 1);
  EXPECT_TRUE(p.m().LocalTurn());
  EXPECT_TRUE(p.m().isDiceClick);
  EXPECT_TRUE(p.sent.empty());  // nothing of a computer's turn goes to the room
  // Our roll in a computer match sends no roll message, only the move.
  p.faces = {2};
  p.Roll();
  p.Run(1.3);
  p.TapOwnToken();
  EXPECT_EQ(p.Names(), std::vector<std::string>{"SnakeData"});
  p.Run(0.7);
  EXPECT_EQ(p.m().LocalPasa().pasaCurrentNo, 2);
  EXPECT_FALSE(p.m().LocalTurn());  // the computer's turn again
}

}  // namespace
