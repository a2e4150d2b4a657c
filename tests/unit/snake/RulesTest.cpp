// The board rules: usable rolls, the limit on sixes, ladders and snakes, the computer's number.
#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <string>
#include <vector>

#include "snake/SnakeBoard.h"
#include "snake/SnakeRules.h"

namespace {

using namespace snake;

// Hands out the given numbers in order and records each range asked for.
struct Script {
  std::deque<int> numbers;
  std::vector<std::pair<int, int>> asked;
  RandomRange Fn() {
    // The returned function holds a pointer to this Script, so the Script must outlive every use
    // of it. Draws come off the front of numbers, which makes the order of calls part of what a
    // test checks.
    return [this](int lo, int hi) {
      asked.emplace_back(lo, hi);
      EXPECT_FALSE(numbers.empty()) << "unexpected draw " << lo << ".." << hi;
      // EXPECT_FALSE above only records the failure and lets the test go on, so this return keeps
      // front() from being called on an empty deque.
      if (numbers.empty()) return lo;
      const int n = numbers.front();
      numbers.pop_front();
      EXPECT_GE(n, lo);
      EXPECT_LE(n, hi);
      return n;
    };
  }
};

TEST(SnakeRules, UsableRolls) {
  struct Case {
    int cell, face;
    bool usable;
  } cases[] = {
      {0, 1, true},   {0, 6, true},   {94, 5, true},  {93, 6, true},   // lands on 99
      {96, 4, false}, {95, 5, false}, {98, 2, false},                  // would reach 100 short of 99
      {96, 3, true},  {99, 5, false}, {99, 1, false}, {99, 6, true},   // 100 only by a six from 99
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsUsableRoll(c.cell, c.face), c.usable) << c.cell << " + " << c.face;
}

// One SixLimit takes the whole sequence, because its count of sixes must carry over from roll to
// roll.
TEST(SnakeRules, TheThirdSixSinceTheLastReplacementBecomesOneToFour) {
  // Sixes on rolls 1, 4 and 9 with other faces between: the third is replaced.
  Script s;
  SixLimit limit;
  const std::vector<int> rolled = {6, 2, 5, 6, 1, 3, 4, 2, 6, 6, 6, 6};
  // After roll 9 becomes 3 the count starts again: the sixes on rolls 10 and 11 stand, and the one
  // on roll 12 is the third once more and becomes 3.
  const std::vector<int> counted = {6, 2, 5, 6, 1, 3, 4, 2, 3, 6, 6, 3};
  s.numbers = {3, 3};
  for (std::size_t i = 0; i < rolled.size(); ++i) EXPECT_EQ(limit.Apply(rolled[i], s.Fn()), counted[i]) << "roll " << i + 1;
  // With a range of 1 to 4 a replacement can never be a six itself.
  for (const auto& [lo, hi] : s.asked) EXPECT_EQ(std::make_pair(lo, hi), std::make_pair(1, 4));
  // Two draws for twelve rolls: a roll that stands must not touch the random source.
  EXPECT_EQ(s.asked.size(), 2u);
}

// The table gives the cell where a token rests once any ladder or snake has carried it, so 3 + 4
// reaches the foot on 7 and ends on 29. The loops after it check the layout itself, so a changed
// board that breaks a rule fails here even if the table still passes.
TEST(SnakeBoard, LaddersSnakesAndTheEndOfAMove) {
  const SnakeBoardLayout& b = DefaultSnakeBoard();
  struct Case {
    int from, steps, to;
  } cases[] = {
      {3, 4, 29},    // ladder foot 7
      {10, 6, 45},   // ladder foot 16
      {22, 5, 56},   // ladder foot 27
      {33, 5, 62},   // ladder foot 38
      {20, 6, 5},    // snake head 26
      {35, 4, 18},   // snake head 39
      {48, 3, 30},   // snake head 51
      {94, 4, 79},   // snake head 98
      {94, 5, 99},   // plain cell
      {99, 6, 100},  // the win stops on 100
      {0, 1, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(CellAfterMove(b, c.from, c.steps), c.to) << c.from << " + " << c.steps;
  // The computer's aim rests on these cells; a carried token is never carried again.
  for (int foot : {7, 16, 27, 38}) EXPECT_NE(LadderAt(b, foot), nullptr) << foot;
  for (int head : {26, 39, 51}) EXPECT_NE(SnakeAt(b, head), nullptr) << head;
  // Shared by the ladder and snake loops, so a cell that starts two ladders, two snakes or one of
  // each fails on its second insert.
  std::set<int> starts;
  for (const SnakeBoard& l : b.upSnkaeBoard) {
    EXPECT_GT(l.lastNo, l.fisrtNo);
    // No ladder may end on 100, which leaves the six from 99 as the way to win.
    EXPECT_LT(l.lastNo, 100);
    EXPECT_EQ(SnakeAt(b, l.lastNo), nullptr) << "ladder to a snake head " << l.lastNo;
    EXPECT_TRUE(starts.insert(l.fisrtNo).second);
  }
  for (const SnakeBoard& s : b.downSnkaeBoard) {
    EXPECT_LT(s.lastNo, s.fisrtNo);
    EXPECT_GT(s.lastNo, 0);
    EXPECT_EQ(LadderAt(b, s.lastNo), nullptr) << "snake to a ladder foot " << s.lastNo;
    EXPECT_TRUE(starts.insert(s.fisrtNo).second) << "two starts on " << s.fisrtNo;
  }
  // Index 0 is the start and 1 to 100 are the cells. ASSERT stops the test here on a wrong size,
  // before the loop indexes up to 100.
  ASSERT_EQ(b.allObj.size(), 101u);
  std::set<std::pair<float, float>> places;
  for (int n = 0; n <= 100; ++n) places.insert({b.allObj[n].x, b.allObj[n].y});
  EXPECT_EQ(places.size(), 101u);  // every cell and the start in a place of its own
}

// The first draw decides whether the computer aims. From 23 a draw of 2 aims at the foot on 27 and
// gives 4 with no further draw, while a 0 leads to a plain random number. That number is then
// adjusted: from 48 a 3 would meet the snake on 51, so k = 2 makes it 5, and from 97 a 6 is cut to
// 2 to stop on 99.
TEST(SnakeRules, ComputerChoice) {
  struct Case {
    const char* name;
    int cell;
    std::deque<int> draws;  // r, then the number when random, then k
    int expected;
  } cases[] = {
      {"at 20 nothing to aim at: random 3..6", 20, {1, 5}, 5},
      {"at 23 aims at the ladder on 27", 23, {2}, 4},
      {"at 1 aims at 7", 1, {1}, 6},
      {"at 12 aims at 16", 12, {2}, 4},
      {"at 35 aims at 38", 35, {1}, 3},
      {"r = 0 is plain random even in range", 23, {0, 6}, 6},
      {"at 48 a 3 would bite on 51: 3 + k", 48, {1, 3, 2}, 5},
      {"at 22 a 4 would bite on 26: 4 - k", 22, {0, 4, 1}, 3},
      {"at 97 a 6 is capped to land on 99", 97, {0, 6}, 2},
      {"at 95 a 5 is capped too", 95, {1, 5}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script s;
    s.numbers = c.draws;
    ComputerRollState state;
    EXPECT_EQ(GenerateCustomeSetNo(c.cell, state, s.Fn()), c.expected);
    // Together with the check for an empty script in Fn, this fixes the exact number of draws, so
    // a choice that reaches the right number by another path still fails.
    EXPECT_TRUE(s.numbers.empty()) << "draws left over";
  }
}

TEST(SnakeRules, ComputerOn99RollsTheSixOnItsChosenTry) {
  for (int chosen = 1; chosen <= 3; ++chosen) {
    SCOPED_TRACE(chosen);
    Script s;
    // Declared outside the attempt loop, since the count of tries on 99 must survive from one roll
    // to the next.
    ComputerRollState state{chosen, 0};
    for (int attempt = 1; attempt <= 4; ++attempt) {
      // Queues 2, 3, 4 or 5 for tries 1 to 4, so a six cannot come from the script. Nothing is
      // queued for the chosen try, where any draw would fail the test.
      if (attempt != chosen) s.numbers.push_back(attempt % 5 + 1);
      const int face = GenerateCustomeSetNo(99, state, s.Fn());
      if (attempt == chosen) {
        EXPECT_EQ(face, 6);
      } else {
        EXPECT_GE(face, 1);
        EXPECT_LE(face, 5);
      }
    }
    // The count takes in the try that gave the six and the one after it, whichever try was chosen.
    EXPECT_EQ(state.winTempCnt, 4);
  }
}

// The cell is 23 throughout, four short of the ladder foot on 27, so an expected 4 shows aiming.
// Medium spends one draw before that: 0 gives a plain random roll, while 2 passes on to the aimed
// choice, which then takes the 1 as its own first draw.
TEST(SnakeRules, ComputerRollByDifficulty) {
  struct Case {
    const char* name;
    int botType;
    bool isStart;
    std::deque<int> draws;
    int expected;
  } cases[] = {
      {"first roll of the match is random", 2, true, {2}, 2},
      {"hard aims", 2, false, {1}, 4},
      {"medium plain random on a 0", 1, false, {0, 1}, 1},
      {"medium aims otherwise", 1, false, {2, 1}, 4},
      {"easy is random", 0, false, {5}, 5},
      {"unknown difficulty rolls nothing", 7, false, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script s;
    s.numbers = c.draws;
    ComputerRollState state;
    EXPECT_EQ(ComputerRoll(c.botType, c.isStart, 23, state, s.Fn()), c.expected);
    EXPECT_TRUE(s.numbers.empty());
  }
}

// The outcome is seen from the side of the first cell, so swapping the arguments turns a win into
// a loss.
TEST(SnakeRules, ClockOutcomeGoesToTheTokenFurtherAhead) {
  EXPECT_EQ(ClockOutcome(40, 12), SnakeOutcome::Win);
  EXPECT_EQ(ClockOutcome(12, 40), SnakeOutcome::Loss);
  EXPECT_EQ(ClockOutcome(40, 40), SnakeOutcome::Tie);
  EXPECT_EQ(ClockOutcome(0, 0), SnakeOutcome::Tie);
}

}  // namespace
