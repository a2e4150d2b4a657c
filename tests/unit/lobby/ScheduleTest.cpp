// The tournament schedule, the card and waiting-room texts, and the catalogue reading.
#include <gtest/gtest.h>

#include <set>

#include "lobby/MainMenuManager.h"
#include "lobby/TourSchedule.h"

namespace lobby {
namespace {

// Checks the lobby's calculation and text functions by comparing their results with tables of
// inputs and expected values, without building an app or a scene. The countdown cases go from a
// creation time, a time of day and an interval to seconds, and from seconds to the text shown. The
// others cover waiting-room and card texts, the joined figure and the reading of tournament
// records. Times of day are passed as seconds since midnight, which this helper works out.
int Clock(int h, int m, int s) { return h * 3600 + m * 60 + s; }

// Only minutes and seconds of the creation time anchor the schedule: 10:07:30 gives 450. At
// 14:20:00, 51600 - 450 = 51150 leaves 150 after whole 300-second intervals, so 150 remain.
// Exactly on a start the answer is the full interval, not 0.
TEST(Countdown, FollowsTheRepeatingSchedule) {
  struct Case {
    const char* createdAt;
    int now;
    int interval;
    double seconds;
    const char* text;
  } cases[] = {
      {"2026-03-01T10:07:30.000Z", Clock(14, 20, 0), 5, 150, "02 min 30s"},
      {"2026-03-01T10:07:30.000Z", Clock(14, 22, 30), 5, 300, "05 min 00s"},
      {"2026-03-01T10:07:30.000Z", Clock(14, 22, 31), 5, 299, "04 min 59s"},
      // Local time before the anchor within the day: the distance counts, not its sign.
      {"2026-03-01T23:59:59.000Z", Clock(0, 0, 0), 5, 1, "00 min 01s"},
      {"2026-03-01T10:00:00.000Z", Clock(8, 0, 0), 1, 60, "01 min 00s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.createdAt) + " at " + std::to_string(c.now));
    const double s = SecondsToNextStart(c.createdAt, c.now, c.interval);
    EXPECT_EQ(s, c.seconds);
    EXPECT_EQ(CountdownText(s), c.text);
  }
}

// Steps of 7 share no factor with 60, so every second of the minute is met. The lower bound also
// catches a counted .123 fraction, which would bring some results under 1.
TEST(Countdown, IntervalOneNeverShowsMoreThanAMinute) {
  for (int now = 0; now < 24 * 3600; now += 7) {
    const double s = SecondsToNextStart("2026-01-01T05:42:17.123Z", now, 1);
    ASSERT_GE(s, 1);
    ASSERT_LE(s, 60);
  }
}

// Zero means no schedule and cannot be mistaken for a countdown, which is at least 1 at whole
// seconds. The last line shows that the hour plays no part in the anchor.
TEST(Countdown, NoScheduleWithoutIntervalOrTime) {
  EXPECT_EQ(SecondsToNextStart("2026-01-01T05:42:17.123Z", 100, 0), 0);
  EXPECT_EQ(SecondsToNextStart("no time here", 100, 5), 0);
  EXPECT_EQ(SecondsToNextStart("2026-01-01T05:xx:17Z", 100, 5), 0);
  EXPECT_EQ(AnchorSeconds("2026-01-01T05:42:17Z"), 42 * 60 + 17);
}

// Rounding has to come before the split into minutes and seconds: 299.7 split first would read "04
// min 60s". Ties go to the even second, so 1.5 and 2.5 both show 02.
TEST(Countdown, TextRoundsHalvesToEven) {
  struct Case {
    double seconds;
    const char* text;
  } cases[] = {{247, "04 min 07s"}, {0.4, "00 min 00s"}, {0.5, "00 min 00s"}, {1.5, "00 min 02s"},
               {2.5, "00 min 02s"}, {600, "10 min 00s"}, {59.4, "00 min 59s"},
               // seconds that round up to 60 are the next minute
               {59.5, "01 min 00s"}, {299.7, "05 min 00s"}, {119.6, "02 min 00s"}, {-0.2, "00 min 00s"}};
  for (const auto& c : cases) EXPECT_EQ(CountdownText(c.seconds), c.text) << c.seconds;
}

TEST(WaitingRoom, StartDelayAndNames) {
  EXPECT_EQ(StartDelayText(5.3), "Starting.....05");
  EXPECT_EQ(StartDelayText(4.0), "Starting.....04");
  EXPECT_EQ(StartDelayText(12.2), "Starting.....12");
  EXPECT_EQ(StartDelayText(0), "Starting.....00");
  // Thirteen characters still fit whole; from fourteen on, ten are kept and three dots added,
  // which makes thirteen again. These Devanagari letters take three bytes each, so a cut after ten
  // bytes would split the fourth.
  struct Case {
    const char* name;
    const char* shown;
  } names[] = {{"", ""},
               {"Ravi", "Ravi"},
               {"ThirteenChars", "ThirteenChars"},
               {"FourteenCharsX", "FourteenCh..."},
               // Characters, not bytes: 14 Devanagari letters are cut after the tenth.
               {"\u0905\u0906\u0907\u0908\u0909\u090A\u090B\u090C\u090D\u090E\u090F\u0910\u0911\u0912",
                "\u0905\u0906\u0907\u0908\u0909\u090A\u090B\u090C\u090D\u090E..."}};
  for (const auto& c : names) EXPECT_EQ(UserNameStringManage(c.name), c.shown) << c.name;
}

// The player count passed in shows only in the Ludo rows; the other games listed keep their own
// figure. An unknown game has no caption and needs 0 players. Rummy's two figures differ: its card
// says 6, but 2 are required.
TEST(Cards, CaptionsLengthsAndPlayers) {
  EXPECT_EQ(CardCaption("Carrom", 2), "2 Player \u20221 Winner");
  EXPECT_EQ(CardCaption("Snake", 4), "2 Player \u20221 Winner");
  EXPECT_EQ(CardCaption("Ludo", 4), "4 Player \u20221 Winner");
  EXPECT_EQ(CardCaption("Rummy", 2), "6 Player \u20221 Winner");
  EXPECT_EQ(CardCaption("Poker", 2), "5 Player \u20221 Winner");
  EXPECT_EQ(CardCaption("Fruit", 4), "2 Player \u20221 Winner");
  EXPECT_EQ(CardCaption("Tennis", 2), std::nullopt);
  EXPECT_EQ(MatchLengthText(5), "05min");
  EXPECT_EQ(MatchLengthText(10), "10min");
  EXPECT_EQ(MatchLengthText(2.5f), "2.5min");
  EXPECT_EQ(GetRequiredPlayers("Carrom", 0), 2);
  EXPECT_EQ(GetRequiredPlayers("Rummy", 0), 2);
  EXPECT_EQ(GetRequiredPlayers("Poker", 0), 5);
  EXPECT_EQ(GetRequiredPlayers("Ludo", 4), 4);
  EXPECT_EQ(GetRequiredPlayers("Fruit", 4), 2);
  EXPECT_EQ(GetRequiredPlayers("Tennis", 4), 0);
  EXPECT_EQ(RupeeText(10.0), "\u20B9 10");
  EXPECT_EQ(RupeeText(12.5), "\u20B9 12.5");
}

// The rows stand at both edges of each band, such as 9 and 10 or 349 and 350, so a limit moved by
// one fails. The last band has no upper edge here.
TEST(JoinedFigure, StepsAndNeverAShownMultipleOfTen) {
  struct Case {
    int before;
    JoinedStep step;
  } table[] = {{0, {1, 1, 1, 2}},    {9, {1, 1, 1, 2}},    {10, {1, 1, 2, 3}},   {29, {1, 1, 2, 3}},
               {30, {1, 2, 2, 4}},   {59, {1, 2, 2, 4}},   {60, {1, 3, 3, 5}},   {99, {1, 3, 3, 5}},
               {100, {1, 4, 4, 6}},  {199, {1, 4, 4, 6}},  {200, {1, 5, 5, 7}},  {349, {1, 5, 5, 7}},
               {350, {1, 6, 6, 8}},  {5000, {1, 6, 6, 8}}};
  for (const auto& c : table) {
    const auto s = JoinedStepFor(c.before);
    EXPECT_EQ(s.addLo, c.step.addLo) << c.before;
    EXPECT_EQ(s.addHi, c.step.addHi) << c.before;
    EXPECT_EQ(s.delayLo, c.step.delayLo) << c.before;
    EXPECT_EQ(s.delayHi, c.step.delayHi) << c.before;
  }
  for (int v = 0; v <= 1000; ++v)
    for (int cut = 1; cut <= 5; ++cut) {
      // From 10 up, a multiple of ten must be shown as another number whichever cut is passed; the
      // rest, and everything below 10 including 0, stay unchanged.
      const int shown = JoinedShown(v, cut);
      if (v >= 10) {
        ASSERT_NE(shown % 10, 0) << v;
      }
      if (v % 10 != 0 || v < 10) {
        ASSERT_EQ(shown, v);
      }
    }
}

// Numbers may come as strings or as plain numbers. The inactive t2 is skipped, but the unreadable
// mode of t4 ends the reading: t1 and t3 are kept and the valid t5 is lost.
TEST(Catalogue, ReadsRecordsAndStopsAtABadNumber) {
  const auto data = nlohmann::json::parse(R"([
    {"_id":"t1","name":"Carrom 10","mode":"1","betAmount":10,"players":"2","winner":"1","winnerRow":["18"],
     "time":"5","complexity":"2","interval":"5","createdAt":"2026-01-01T10:07:30.000Z","bot":true,"active":true,
     "bonusAmountDeduction":1,"pointValue":"0"},
    {"_id":"t2","name":"off","mode":"1","betAmount":0,"players":"2","winner":"1","winnerRow":[],"time":"5",
     "complexity":"1","interval":"1","active":false,"pointValue":"0"},
    {"_id":"t3","name":"Free","mode":1,"betAmount":0,"players":2,"winner":1,"winnerRow":["5","2.5"],"time":3,
     "complexity":1,"interval":1,"active":true,"bot":false},
    {"_id":"t4","name":"bad","mode":"one","active":true},
    {"_id":"t5","name":"after","mode":"1","active":true}
  ])");
  const auto list = ParseTournaments(data);
  // Fatal, because the lines below index both entries.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]._id, "t1");
  EXPECT_EQ(list[0].mode, 1);
  EXPECT_EQ(list[0].betAmount, 10);
  EXPECT_EQ(list[0].totalWinAmount, 18);
  EXPECT_EQ(list[0].complexity, 2);
  EXPECT_TRUE(list[0].bot);
  EXPECT_EQ(list[1]._id, "t3");
  // The winner rows are summed, 5 + 2.5, and the absent pointValue reads as 0.
  EXPECT_EQ(list[1].totalWinAmount, 7.5f);
  EXPECT_EQ(list[1].pointValue, 0);
  EXPECT_TRUE(ParseTournaments(nlohmann::json::object()).empty());
}

}  // namespace
}  // namespace lobby
