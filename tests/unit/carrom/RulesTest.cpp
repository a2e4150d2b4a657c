// Settling shots: fouls, penalties, the red and its cover, repeated shots, hand-over, the end.
#include <gtest/gtest.h>

#include <algorithm>

#include "MatchFixture.h"
#include "carrom/ClockText.h"

using namespace carrom;
using namespace carrom::test;

namespace {

constexpr Color W = Color::WHITE, B = Color::BLACK, R = Color::RED, S = Color::STRIKER_COLOR;

// The rows of kCases fill this struct by position, so a field added in the middle shifts the
// values behind it in every row. The fields from foul onward hold what must be true once
// RoundComplete and its delayed steps have run.
struct RuleCase {
  const char* name;
  // Before the shot (the local player, white, has the turn).
  int whites, blacks;
  bool redOnBoard;
  int myScore, theirScore;
  bool pending;   // the local player pocketed the red earlier and has not covered it
  bool acquired;  // somebody covered the red
  std::vector<Color> pocketed;
  // After settling and every delayed step.
  bool foul;
  // Text for the foul banner; the test compares it only when foul is set and otherwise expects an
  // empty banner text.
  const char* foulDetail;
  int myScoreAfter, theirScoreAfter;
  bool pendingAfter, acquiredAfter;
  const char* redLine;  // the local side's red line
  bool again;           // the same player shoots again
  // Not simply the opposite of again: when the opponent's last piece ends the match, neither
  // player shoots, so both are false.
  bool passes;          // the turn went to the opponent with "CarromTurn"
  // White pieces created for the local side. A foul at score 0 has no point to give back, so it
  // creates none.
  int penaltyPieces;
  bool redBack;
  int slidBack;  // pieces of this shot slid back to the centre
  bool over;
  // nullptr skips the log check for the row.
  const char* logLine;
};

// The banner's wording. The message inside the Foul verdict is a different string, which
// FoulVerdictAndItsLogLine checks, so a change to one does not carry over to the other.
const char* const kOppLast = "Putting opponent's last puck when\n Red is not recovered is Foul";

// Two rows show the arithmetic. "Striker with own piece" starts at 2 points: the white piece
// slides back instead of scoring and one point is lost as a penalty piece, which leaves 1.
// "Striker with an opponent piece" goes from 1:0 to 0:1, because the opponent keeps the point for
// its piece while the shooter still pays. A match ends here when a side goes from 8 to 9 points
// with the red covered, even if white pieces remain on the board.
const RuleCase kCases[] = {
    {"own piece", 9, 9, true, 0, 0, false, false, {W},
     false, "", 1, 0, false, false, "", true, false, 0, false, 0, false, "goaledcolors count = 0"},
    {"opponent piece only", 9, 9, true, 0, 0, false, false, {B},
     false, "", 0, 1, false, false, "", false, true, 0, false, 0, false, "Turn Change Pocketed"},
    {"nothing pocketed", 9, 9, true, 0, 0, false, false, {},
     false, "", 0, 0, false, false, "", false, true, 0, false, 0, false, "Turn Change Default"},
    {"red alone: shoot again to cover", 9, 9, true, 0, 0, false, false, {R},
     false, "", 0, 0, true, false, "", true, false, 0, false, 0, false, nullptr},
    {"own piece on the next shot covers the red", 9, 9, false, 0, 0, true, false, {W},
     false, "", 1, 0, false, true, "Red recovered", true, false, 0, false, 0, false, nullptr},
    {"nothing on the next shot returns the red", 9, 9, false, 0, 0, true, false, {},
     false, "", 0, 0, false, false, "Red not recovered", false, true, 0, true, 0, false,
     "Turn Change RespawnQueen"},
    {"red and own piece in one shot covers at once", 9, 9, true, 0, 0, false, false, {R, W},
     false, "", 1, 0, false, true, "Red recovered", true, false, 0, false, 0, false, nullptr},
    {"red and only opponent pieces: shoot again to cover", 9, 9, true, 0, 0, false, false, {R, B},
     false, "", 0, 1, true, false, "", true, false, 0, false, 0, false, nullptr},
    {"pending red and only opponent pieces returns the red", 9, 9, false, 0, 0, true, false, {B},
     false, "", 0, 1, false, false, "Red not recovered", false, true, 0, true, 0, false, "Turn Change Pocketed"},
    {"striker with own piece", 9, 9, true, 2, 0, false, false, {S, W},
     true, "You cannot put the Striker", 1, 0, false, false, "", false, true, 1, false, 1, false, "Turn Change Foul"},
    {"striker alone with score 0: no penalty piece", 9, 9, true, 0, 0, false, false, {S},
     true, "You cannot put the Striker", 0, 0, false, false, "", false, true, 0, false, 0, false, "Turn Change Foul"},
    {"striker with an opponent piece: opponent scores", 9, 9, true, 1, 0, false, false, {B, S},
     true, "You cannot put the Striker", 0, 1, false, false, "", false, true, 1, false, 0, false, nullptr},
    {"striker with a pending red returns it", 9, 9, false, 1, 0, true, false, {S},
     true, "You cannot put the Striker", 0, 0, false, false, "Red not recovered", false, true, 1, true, 0, false,
     nullptr},
    {"opponent's last piece, red on board", 5, 1, true, 2, 8, false, false, {B},
     true, kOppLast, 1, 8, false, false, "", false, true, 1, false, 1, false, nullptr},
    {"opponent's last piece, red pending", 5, 1, false, 2, 8, true, false, {B},
     true, kOppLast, 1, 8, false, false, "Red not recovered", false, true, 1, true, 1, false, nullptr},
    {"opponent's last piece after the red was covered: they win", 5, 1, false, 3, 8, false, true, {B},
     false, "", 3, 9, false, true, "", false, false, 0, false, 0, true, nullptr},
    {"own last piece while the red is on the board", 1, 5, true, 8, 3, false, false, {W},
     true, "First Put Red Puck", 7, 3, false, false, "", false, true, 1, false, 1, false, nullptr},
    {"own last piece with the red in the same shot wins", 1, 5, true, 8, 3, false, false, {W, R},
     false, "", 9, 3, false, true, "Red recovered", true, false, 0, false, 0, true, nullptr},
    {"own piece reaching the winning score", 2, 5, false, 8, 3, false, true, {W},
     false, "", 9, 3, false, true, "", true, false, 0, false, 0, true, nullptr},
};

}  // namespace

// Each row gets a fresh Match whose state is set directly, without playing up to it. RoundComplete
// starts the settling, and ten seconds of clock then cover the delays, which are about three
// seconds for the penalty and two more for the turn.
TEST(CarromRules, SettlingShotsFromTheTable) {
  for (const RuleCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Match m;
    m.Board(c.whites, c.blacks, c.redOnBoard);
    m.gm.player.score = c.myScore;
    m.gm.opponentPlayer.score = c.theirScore;
    m.gm.player.playerPutQueen = c.pending;
    m.gm.queenAcquired = c.acquired;
    if (c.pending) m.gm.queenPuck = 300;  // a pending red shows its display copy
    for (Color col : c.pocketed) m.Pocket(col);
    // Taken before settling, because settling empties the list unless the match ends, and the
    // check below needs the old size in that case.
    const std::size_t pocketedCount = m.gm.goaledColors.size();
    // Drops what was recorded before the shot, so that the count below holds only the moves that
    // settling causes.
    m.port.moveBack.clear();

    m.gm.RoundComplete();
    // Checked before the clock advances: RoundComplete sets the text at once, while the banner
    // itself is counted only after the delay.
    EXPECT_EQ(m.port.foulDetail, c.foul ? c.foulDetail : "");
    m.port.Advance(10.0f);

    EXPECT_EQ(m.port.foulBanners, c.foul ? 1 : 0);
    EXPECT_EQ(m.gm.player.score, c.myScoreAfter);
    EXPECT_EQ(m.gm.opponentPlayer.score, c.theirScoreAfter);
    EXPECT_EQ(m.gm.player.playerPutQueen, c.pendingAfter);
    EXPECT_EQ(m.gm.queenAcquired, c.acquiredAfter);
    // The port's records are indexed by side, true for the local one. The opponent's red line has
    // to stay empty in every row, since the local player is the one who shoots.
    EXPECT_EQ(m.port.queenText[true], c.redLine);
    EXPECT_TRUE(m.port.queenText[false].empty());
    EXPECT_EQ(m.port.moveBack[true], c.again ? 1 : 0);
    EXPECT_EQ(m.Sent("CarromTurn"), c.passes ? 1 : 0);
    EXPECT_EQ(m.gm.playingPlayer == &m.gm.opponentPlayer, c.passes);
    int penalty = 0;
    // The comparison adds 0 or 1. Asking for both white and local keeps a returned red out of the
    // penalty count.
    for (const auto& [color, local] : m.port.created) penalty += color == W && local;
    EXPECT_EQ(penalty, c.penaltyPieces);
    int redsMade = 0;
    for (const auto& made : m.port.created) redsMade += made.first == R;
    EXPECT_EQ(redsMade, c.redBack ? 1 : 0);
    const bool redPocketed = std::find(c.pocketed.begin(), c.pocketed.end(), R) != c.pocketed.end();
    // The conditional applies to the whole expression. A red is expected if it was on the board
    // and either stayed there or came back through a foul, or if settling created a new one. For
    // "nothing on the next shot returns the red", redOnBoard is false but redBack is true, which
    // gives 1; for "red alone" both parts are false, which gives 0.
    EXPECT_EQ(m.Count(R), (c.redOnBoard && (!redPocketed || c.foul)) || c.redBack ? 1 : 0);
    EXPECT_EQ(static_cast<int>(m.port.slidToCentre.size()), c.slidBack);
    EXPECT_EQ(m.port.winShown, c.over ? 1 : 0);
    // A finished match keeps the pocketed colours; otherwise the list has to be empty, or the next
    // shot would be settled with this shot's pieces.
    EXPECT_EQ(m.gm.goaledColors.size(), c.over ? pocketedCount : 0u);
    if (c.over) {
      EXPECT_EQ(m.socket.playerScoreCnt1, c.myScoreAfter);
      EXPECT_EQ(m.socket.playerScoreCnt2, c.theirScoreAfter);
    }
    if (c.logLine) {
      EXPECT_TRUE(m.port.Logged(c.logLine)) << c.logLine;
    }
    // Points are heard; lost points are not.
    EXPECT_EQ(m.port.Played("point_scored"),
              std::max(0, c.myScoreAfter - c.myScore) + std::max(0, c.theirScoreAfter - c.theirScore));
  }
}

// Asks IsFoul for its verdict without settling anything. The counts it returns are those before
// the shot: with 4 white and 1 black, pocketing the black still reports 4 and 1.
TEST(CarromRules, FoulVerdictAndItsLogLine) {
  struct Case {
    int whites, blacks;
    bool red, acquired;
    std::vector<Color> pocketed;
    Foul expected;
  };
  // The red decides the last-piece rows. The same last piece is a foul while the red is uncovered,
  // and legal once it was covered earlier or, for the player's own last piece, when the red falls
  // in the same shot.
  const Case cases[] = {
      {9, 9, true, false, {S}, {9, 9, true, "Foul"}},
      {4, 1, true, false, {B}, {4, 1, true, "Plotting opponent's last puck when\n Red is not recovered is Foul"}},
      {4, 1, false, true, {B}, {4, 1, false, ""}},
      {1, 4, true, false, {W}, {1, 4, true, "First Put Queen(Red) Puck"}},
      {1, 4, true, false, {W, R}, {1, 4, false, ""}},
      {1, 4, false, true, {W}, {1, 4, false, ""}},
      {2, 2, true, false, {W, B}, {2, 2, false, ""}},
  };
  for (const Case& c : cases) {
    Match m;
    m.Board(c.whites, c.blacks, c.red);
    m.gm.queenAcquired = c.acquired;
    for (Color col : c.pocketed) m.Pocket(col);
    const Foul f = m.gm.IsFoul();
    EXPECT_EQ(f.isFoul, c.expected.isFoul) << c.expected.message;
    EXPECT_EQ(f.message, c.expected.message);
    EXPECT_EQ(f.playerCoinsCount, c.expected.playerCoinsCount);
    EXPECT_EQ(f.opponentCoinsCount, c.expected.opponentCoinsCount);
    if (f.isFoul) {
      // The frame is uneven, 19 dashes before and 20 after, and the text between them is the
      // banner's, not f.message.
      EXPECT_TRUE(m.port.Logged(std::string(19, '-') + m.port.foulDetail + std::string(20, '-')));
    }
  }
}

// The clock stops just before and just after each deadline, at 2.9 and 3.1 seconds for the penalty
// and at 4.9 and 5.2 for the turn, so the test does not hang on an exact float time.
TEST(CarromRules, PenaltyWaitsThreeSecondsAndTheTurnTwoMore) {
  Match m;
  m.Board(9, 9, true);
  m.gm.player.score = 1;
  m.Pocket(S);
  m.gm.RoundComplete();
  m.port.Advance(2.9f);
  EXPECT_EQ(m.port.foulBanners, 0);
  EXPECT_EQ(m.gm.player.score, 1);
  m.port.Advance(0.2f);
  EXPECT_EQ(m.port.foulBanners, 1);
  EXPECT_EQ(m.port.Played("foul"), 1);
  EXPECT_EQ(m.gm.player.score, 0);
  // Board and score are set independently, so the nine whites from the set-up plus the penalty
  // piece make ten.
  EXPECT_EQ(m.Count(W), 10) << "the penalty piece is back on the board";
  m.port.Advance(1.8f);
  EXPECT_EQ(m.Sent("CarromTurn"), 0);
  m.port.Advance(0.3f);
  EXPECT_EQ(m.Sent("CarromTurn"), 1);
  EXPECT_TRUE(m.port.Logged("Sending Turn to opponent"));
}

// In seat 2 the local colour is black, so a black piece pocketed by the remote player is a point
// for the local one. The delayed steps run here too, but the turn stays where it is until
// NextPlayerTurn is called.
TEST(CarromRules, WatchingPhoneSettlesButNeverPassesTheTurn) {
  Match m(2);  // seat 2: the remote player (white) shoots first
  ASSERT_FALSE(m.gm.isServer);
  m.Board(9, 9, true);
  m.Pocket(B);  // the remote player pocketed one of ours
  m.gm.RoundComplete();
  m.port.Advance(10.0f);
  EXPECT_EQ(m.gm.player.score, 1);
  EXPECT_EQ(m.port.score[true], "1");
  EXPECT_EQ(m.Sent("CarromTurn"), 0);
  EXPECT_EQ(m.gm.playingPlayer, &m.gm.opponentPlayer);
  // The turn message from the shooting phone passes it.
  m.gm.NextPlayerTurn();
  EXPECT_EQ(m.gm.playingPlayer, &m.gm.player);
  // The role moves with the turn: whichever phone has the shot is the server, whatever its seat.
  EXPECT_TRUE(m.gm.isServer);
  EXPECT_EQ(m.gm.currentLoader, OfflineGameManager::Loader::Local);
  EXPECT_TRUE(m.port.canStrike);
}

TEST(CarromRules, SeatsColoursAndTheFirstTurn) {
  for (int seat : {1, 2}) {
    Match m(seat);
    EXPECT_EQ(m.gm.player.color, seat == 1 ? W : B);
    EXPECT_EQ(m.gm.opponentPlayer.color, seat == 1 ? B : W);
    EXPECT_EQ(m.gm.playingPlayer == &m.gm.player, seat == 1);
    EXPECT_EQ(m.gm.isServer, seat == 1);
    EXPECT_EQ(m.port.sliderEnabled[true], seat == 1);
    EXPECT_EQ(m.port.sliderEnabled[false], seat == 2);
    // The index is the side that shoots first as this phone sees it: the local one for seat 1, the
    // remote one for seat 2.
    EXPECT_EQ(m.port.strikerIn[seat == 1], 1);
    EXPECT_EQ(m.port.Played("player_turn"), 1);
  }
}

TEST(CarromRules, ThirdLocalTimeOutRemovesThePlayer) {
  Match m;
  m.Board(9, 9, true);
  float t = 0.0f;
  for (int miss = 1; miss <= 3; ++miss) {
    // Our turn runs out, the turn passes; the opponent shoots nothing and hands it back.
    t += 61.0f;
    m.port.time = t;
    m.gm.Update();
    EXPECT_TRUE(m.port.Logged("Calling round complete timeup"));
    EXPECT_EQ(m.gm.lifeCounter, miss);
    EXPECT_EQ(m.port.inactivityShown, miss == 3 ? 1 : 0) << miss;
    m.port.Advance(2.0f);
    // Advance moves the port's clock, so the time is read back here; the next 61 seconds then
    // count from the hand-over and outlast the 60-second turn.
    t = m.port.time;
    // This call switches the turn to the other side, so it gives the turn back to the local player
    // only because the two seconds above were enough for it to pass.
    m.gm.NextPlayerTurn();
  }
  EXPECT_EQ(m.port.leftRoom, 1);
  EXPECT_EQ(m.port.lifeMarkers, (std::vector<std::pair<bool, int>>{{true, 0}, {true, 1}, {true, 2}}));
  EXPECT_EQ(m.port.Played("click"), 1);
  EXPECT_EQ(m.port.stopped, (std::vector<std::string>{"gameover", "tick"}));
}

// The fourth miss must change nothing: counter and markers stay at three, and this phone shows no
// inactivity panel for the remote player.
TEST(CarromRules, RemoteMissedTurnsLightAtMostThreeMarkers) {
  Match m(2);
  m.Board(9, 9, true);
  for (int miss = 0; miss < 4; ++miss) {
    // The remote turn times out here only after its grace for the other phone's hand-over.
    m.port.time += 61.0f + OfflineGameManager::kRemoteTurnGraceSeconds;
    m.gm.Update();
    // Restarts the remote turn by hand, without a hand-over, so that the same player can miss
    // again. Cutting the time to whole seconds can only move the start earlier, so the next step
    // still runs past the limit.
    m.gm.startTime = static_cast<float>(static_cast<int>(m.port.time));
    m.gm.timesUp = false;
  }
  EXPECT_EQ(m.gm.opponentlifeCounter, 3);
  EXPECT_EQ(m.port.lifeMarkers.size(), 3u);
  EXPECT_EQ(m.port.inactivityShown, 0);
}

// With a 60-second turn, one hundredth is 0.6 seconds, so the block starts after 59.4 seconds.
TEST(CarromRules, LastPercentOfTheTurnBlocksTheShot) {
  Match m;
  m.port.time = 59.5f;  // fill 1 - 59.5/60 < 0.01
  m.gm.Update();
  EXPECT_FALSE(m.port.canStrike);
  EXPECT_FALSE(m.gm.isPlayerTurn);
  EXPECT_NEAR(m.port.loader[true], 0.5f / 60.0f, 1e-5f);
  // Once the shot is on its way, the ring is frozen and nothing is blocked.
  Match n;
  n.gm.StartMatchClock(5.0f);  // a match still running: once its clock is out nobody shoots
  // The time is the same 59.5 seconds as above, so it is this flag that keeps the shot allowed.
  n.gm.stopTurnTimer = true;
  n.port.time = 59.5f;
  n.gm.Update();
  EXPECT_TRUE(n.port.canStrike);
}

TEST(CarromClock, TextOfTheMatchClock) {
  struct Case {
    float seconds;
    const char* text;
  };
  // Seconds are rounded to the nearest whole number, with exact halves going to the even one:
  // 125.5 leaves 5.5 and shows 6, while 124.5 leaves 4.5 and shows 4. Halves are exact in a float,
  // so these rows do test the tie.
  const Case cases[] = {
      {600.0f, "10:00"}, {61.0f, "01:01"}, {125.5f, "02:06"}, {124.5f, "02:04"}, {2.5f, "00:02"},
      {1.5f, "00:02"},   {0.5f, "00:00"},  {0.4f, "00:00"},   {0.6f, "00:01"},   {3599.2f, "59:59"},
      {0.0f, "00:00"},   {9.0f, "00:09"},
      // A remainder that rounds up to 60 is the next whole minute.
      {119.6f, "02:00"}, {299.5f, "05:00"}, {59.7f, "01:00"},  {60.4f, "01:00"},  {298.5f, "04:58"},
      {-0.3f, "00:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(ClockText(c.seconds), c.text) << c.seconds;
}

TEST(CarromClock, RunningClockOnlyShowsRealTimesCountingDown) {
  Match m;
  // The argument is in minutes, so this is 300 seconds, or about 9000 updates at the frame time
  // below.
  m.gm.StartMatchClock(5.0f);
  m.port.delta = 1.0f / 30;  // the screen's frame rate
  std::string last = "05:00";
  while (m.port.winShown == 0) {
    m.gm.Update();
    const std::string& t = m.port.clockText;
    ASSERT_EQ(t.size(), 5u) << t;
    ASSERT_LT(std::stoi(t.substr(3)), 60) << t;
    ASSERT_LE(t, last);  // "mm:ss" of two digits each sorts as the time it shows
    last = t;
  }
  EXPECT_EQ(last, "00:00");
}

// The end follows the rounded text, not zero seconds: 6 - 5 leaves 1 second and "00:01", then 1 -
// 0.6 leaves 0.4, which reads "00:00" and ends the match.
TEST(CarromClock, MatchEndsInTheFrameTheClockReadsZero) {
  Match m;
  m.gm.StartMatchClock(0.1f);  // six seconds
  m.gm.player.score = 4;
  m.gm.opponentPlayer.score = 2;
  m.port.delta = 5.0f;
  m.gm.Update();
  EXPECT_EQ(m.port.clockText, "00:01");
  EXPECT_EQ(m.port.winShown, 0);
  m.port.delta = 0.6f;  // 0.4 s left: the text already reads "00:00"
  m.gm.Update();
  EXPECT_EQ(m.port.clockText, "00:00");
  EXPECT_EQ(m.port.winShown, 1);
  EXPECT_EQ(m.gm.flag, 1);
  EXPECT_EQ(m.socket.playerScoreCnt1, 4);
  EXPECT_EQ(m.socket.playerScoreCnt2, 2);
  // Once the result screen has taken over, the clock stands still.
  m.socket.isOpenWin = true;
  const float left = m.gm.secondsCount;
  m.gm.Update();
  // Exact equality is meant: the count must not be touched at all, although delta is still 0.6.
  EXPECT_EQ(m.gm.secondsCount, left);
  EXPECT_EQ(m.port.winShown, 1);
}

TEST(CarromNames, LongNamesAreShortened) {
  struct Case {
    std::string in, out;
  };
  // Up to 13 characters stay as they are; a longer name keeps its first 10 plus three dots. The
  // last row has 14 code points, vowel signs included, and is cut after the tenth, so the length
  // is not counted in bytes.
  const Case cases[] = {
      {"", ""},
      {"Abcdefghijklm", "Abcdefghijklm"},
      {"Abcdefghijklmn", "Abcdefghij..."},
      {"\u0905\u0928\u093f\u0932\u0915\u0941\u092e\u093e\u0930\u0936\u0930\u094d\u092e\u093e",
       "\u0905\u0928\u093f\u0932\u0915\u0941\u092e\u093e\u0930\u0936..."},
  };
  for (const Case& c : cases) EXPECT_EQ(OfflineGameManager::UserNameStringManage(c.in), c.out) << c.in;
}

TEST(CarromMirror, StatesAreAppliedOldestFirstOnePerStepAndNegated) {
  Match m;
  m.Board(1, 1, false);  // two pieces
  m.gm.NextPlayerTurn();  // watching the remote player
  // Each piece takes three vectors, the first its position and the second its velocity. Two pieces
  // use six, so the seventh belongs to no piece and must be ignored.
  auto states = [](float v) {
    return std::vector<Vec3>{{v, 1, 0}, {2, -3, 0.5f}, {0, 0, 0}, {v, 2, 0}, {0, 0, 0}, {0, 0, 0}, {9, 9, 0}};
  };
  const std::vector<Vec3> striker = {{0.1f, 1.42f, 0}, {1, 2, 0}, {0.25f, 0, 0}};
  // The states arrive with stamps 3, 1, 2 and 2 again. They must be applied as 0.1, 0.25 and 0.3,
  // the second state of stamp 2 having replaced 0.2.
  m.gm.Trigger(states(0.3f), striker, 3.0f);
  m.gm.Trigger(states(0.1f), striker, 1.0f);
  m.gm.Trigger(states(0.2f), striker, 2.0f);
  m.gm.Trigger(states(0.25f), striker, 2.0f);  // the same stamp replaces
  // A moving piece keeps the mirroring on after the last state is applied; only the next step,
  // which finds no state, ends it.
  m.port.speeds[m.gm.pucks[0].gameObject] = 1.0f;  // still moving
  for (int step = 0; step < 3; ++step) m.gm.OpponentTurnReplication();
  ASSERT_EQ(m.port.smoothed.size(), 6u) << "two pieces per state; the extra block is ignored";
  // Each step adds two entries, so 0, 2 and 4 are the first piece in the three states. Negating a
  // float is exact, so plain equality works.
  EXPECT_EQ(m.port.smoothed[0].p.x, -0.1f);
  EXPECT_EQ(m.port.smoothed[0].p.y, -1.0f);
  EXPECT_EQ(m.port.smoothed[0].v.x, -2.0f);
  EXPECT_EQ(m.port.smoothed[0].v.y, 3.0f);
  EXPECT_EQ(m.port.smoothed[0].v.z, -0.5f);
  EXPECT_EQ(m.port.smoothed[2].p.x, -0.25f);
  EXPECT_EQ(m.port.smoothed[4].p.x, -0.3f);
  ASSERT_EQ(m.port.strikerStates.size(), 3u);
  EXPECT_EQ(m.port.strikerStates[0].p.y, -1.42f);
  EXPECT_EQ(m.port.strikerStates[0].v.x, -1.0f);
  EXPECT_EQ(m.port.strikerStates[0].w, -0.25f);
  EXPECT_TRUE(m.gm.startMovement);
  m.gm.OpponentTurnReplication();
  EXPECT_FALSE(m.gm.startMovement) << "nothing left";

  // Slow pieces do not stop the mirroring while states wait: left for a later state, they would
  // keep the board behind the shooter's. It stops once all are applied and the pieces are slow.
  m.port.speeds.clear();
  m.gm.Trigger(states(0.5f), striker, 5.0f);
  m.gm.Trigger(states(0.6f), striker, 6.0f);
  m.gm.OpponentTurnReplication();
  EXPECT_TRUE(m.gm.startMovement);
  EXPECT_FALSE(m.port.Logged("All pucks have stopped moving"));
  m.gm.OpponentTurnReplication();
  EXPECT_FALSE(m.gm.startMovement);
  EXPECT_TRUE(m.port.Logged("All pucks have stopped moving"));
  EXPECT_TRUE(m.gm.receivedData.empty());
  EXPECT_EQ(m.port.smoothed.back().p.x, -0.6f);
}

// The phone that has the shot owns the board, so states reaching it must neither move pieces nor
// stay queued for a later turn.
TEST(CarromMirror, StatesAreDroppedOnTheShootingPhone) {
  Match m;
  m.Board(2, 2, true);
  ASSERT_TRUE(m.gm.isServer);
  m.gm.Trigger({{1, 1, 0}}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 1.0f);
  m.gm.OpponentTurnReplication();
  EXPECT_TRUE(m.port.smoothed.empty());
  EXPECT_TRUE(m.port.strikerStates.empty());
  EXPECT_TRUE(m.gm.receivedData.empty());
}

// OpponentPause and OpponentResume freeze and release this phone, while OnApplicationPause reports
// its own trips to the background. The second return costs the player the room, so the message
// counts are checked after the first.
TEST(CarromMirror, PauseAndTheSecondReturnFromTheBackground) {
  Match m;
  m.gm.OpponentPause();
  EXPECT_EQ(m.port.timeScale, 0.0f);
  EXPECT_TRUE(m.port.pausePanel);
  m.gm.OpponentResume();
  EXPECT_EQ(m.port.timeScale, 1.0f);
  EXPECT_FALSE(m.port.pausePanel);

  m.gm.OnApplicationPause(true);
  m.gm.OnApplicationPause(false);
  EXPECT_EQ(m.Sent("CarromPause"), 1);
  EXPECT_EQ(m.Sent("CarromResume"), 1);
  EXPECT_EQ(m.port.inactivityShown, 0) << "the first return is forgiven";
  m.gm.OnApplicationPause(true);
  m.gm.OnApplicationPause(false);
  EXPECT_EQ(m.port.inactivityShown, 1);
  EXPECT_EQ(m.port.leftRoom, 1);
}
