// One phone's match: rolls, taps, moves, hand-overs, the rings and lives, the clock, the computer.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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

TEST(SnakeMatch, TheMatchClockReadsAndEndsAtZero) {
  struct Case {
    int mine, theirs;
    SnakeOutcome outcome;
  } cases[] = {{30, 12, SnakeOutcome::Win}, {12, 30, SnakeOutcome::Loss}, {22, 22, SnakeOutcome::Tie}};
  for (const Case& c : cases) {
    SnakePhone p(1, /*computer=*/true, 1.0f);
    auto* clock = p.app.Find("Snake/timerTxt")->GetComponent<engine::ui::Text>();
    EXPECT_EQ(clock->text, "01:00");
    p.m().LocalPasa().pasaCurrentNo = c.mine;
    p.m().OpponentPasa().pasaCurrentNo = c.theirs;
    p.m().secondsCount = 20.6f;
    p.Run(0.02);
    EXPECT_EQ(clock->text, "00:21");  // rounded, not cut
    p.m().secondsCount = 0.52f;
    p.Run(0.02);
    EXPECT_EQ(clock->text, "00:00");
    ASSERT_EQ(p.results.size(), 1u);
    EXPECT_EQ(p.results[0].reason, SnakeEnd::Clock);
    EXPECT_EQ(p.results[0].outcome, c.outcome);
    EXPECT_TRUE(p.m().flag);
  }
}

// A human opponent's phone runs its own clock. The turn under way decides where the match ends:
// a move begun before the clock ran out counts, a turn without a move does not; the phone with
// the turn ends and says on which turn, the other waits for that turn to end.
TEST(SnakeMatch, TheClockEndsTheMatchOnATurnBothPhonesSettle) {
  auto from1 = [](nlohmann::json d) {
    d["PlayerID"] = "\"player1\"";
    d["TournamentID"] = "t1";
    d["RoomId"] = "room1";
    return d;
  };
  const nlohmann::json handOver = from1({{"PlayerNo", 2}});
  const nlohmann::json roll3 = from1({{"PlayerNo", 1}, {"DiceNo", 3}});
  const nlohmann::json move3 = from1({{"PlayerNo", 1}, {"TokenNo", 1}, {"TokenMove", 3}});
  auto theirWord = [&](int moves) { return from1({{"PlayerNo", 1}, {"Moves", moves}}); };
  struct Case {
    const char* name;
    bool ourTurn;                                 // the clock runs out in our turn
    std::function<void(SnakePhone&)> beforeZero;  // with 2 s left on the clock
    std::function<void(SnakePhone&)> afterZero;   // once it reads 00:00
    double waitForResult;                         // after that
    int mine, theirs;                             // the cells the result stands on
    int settledTurns;
    bool wesayWhen;                               // we send the turn it ended on
  } cases[] = {
      {"our turn, nothing rolled", true, nullptr, nullptr, 0, 22, 22, 1, true},
      {"our roll shows, not moved", true, [](SnakePhone& p) { p.faces = {3}; p.Roll(); }, nullptr, 0, 22, 22, 1, true},
      {"our move under way", true,
       [](SnakePhone& p) {
         p.faces = {3};
         p.Roll();
         p.Run(1.3);
         ASSERT_TRUE(p.m().isClickDice);
         p.TapOwnToken();
       },
       nullptr, 1.0, 25, 22, 2, true},
      {"their turn, then their hand-over", false, nullptr,
       [&](SnakePhone& p) { p.m().Handle("SnakeDiceChangeData", handOver); }, 0, 22, 22, 1, true},
      {"their turn, then their phone's word", false, nullptr,
       [&](SnakePhone& p) { p.m().Handle("SnakeTimeOverData", theirWord(0)); }, 0, 22, 22, 0, false},
      {"their move under way, then their word", false,
       [&](SnakePhone& p) {
         p.m().Handle("SnakeDiceData", roll3);
         p.Run(1.3);
         p.m().Handle("SnakeData", move3);
       },
       [&](SnakePhone& p) { p.m().Handle("SnakeTimeOverData", theirWord(1)); }, 1.0, 22, 25, 1, false},
      {"their turn, their phone silent", false, nullptr, nullptr, 10 + 10, 22, 22, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SnakePhone p(2, false, 1.0f);
    p.m().LocalPasa().pasaCurrentNo = 22;
    p.m().OpponentPasa().pasaCurrentNo = 22;
    if (c.ourTurn) {
      p.m().Handle("SnakeDiceChangeData", handOver);
      ASSERT_TRUE(p.m().LocalTurn());
    }
    p.m().secondsCount = 2.0f;
    if (c.beforeZero) c.beforeZero(p);
    while (!p.m().flag) p.Run(0.02);
    if (c.afterZero) c.afterZero(p);
    if (c.waitForResult > 0) {
      EXPECT_TRUE(p.results.empty()) << "the turn under way ends first";
      p.Run(c.waitForResult - 0.5);
      EXPECT_TRUE(p.results.empty());
      p.Run(1.0);
    }
    ASSERT_EQ(p.results.size(), 1u);
    const snake::SnakeResult& r = p.results[0];
    EXPECT_EQ(r.reason, SnakeEnd::Clock);
    EXPECT_EQ(r.localCell, c.mine);
    EXPECT_EQ(r.opponentCell, c.theirs);
    EXPECT_EQ(r.outcome, snake::ClockOutcome(c.mine, c.theirs));
    EXPECT_EQ(p.turns.size(), static_cast<std::size_t>(c.settledTurns));
    if (!p.turns.empty()) {
      EXPECT_EQ(p.turns.back().cells[0], c.theirs);
      EXPECT_EQ(p.turns.back().cells[1], c.mine);
    }
    const auto names = p.Names();
    ASSERT_EQ(std::count(names.begin(), names.end(), "SnakeTimeOverData"), c.wesayWhen ? 1 : 0);
    if (c.wesayWhen) {
      EXPECT_EQ(names.back(), "SnakeTimeOverData");
      const auto& word = p.sent.back().data;
      EXPECT_EQ(Keys(word), (std::vector<std::string>{"PlayerID", "TournamentID", "PlayerNo", "Moves", "RoomId"}));
      EXPECT_EQ(word["PlayerNo"], 2);
      EXPECT_EQ(word["Moves"], c.settledTurns);
    }
    EXPECT_EQ(std::count(names.begin(), names.end(), "SnakeDiceChangeData"), 0) << "no turn is handed on";
    p.Run(30);
    EXPECT_EQ(p.results.size(), 1u);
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
