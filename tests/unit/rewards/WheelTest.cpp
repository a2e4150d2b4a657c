// The prize wheel stops on the segment its draw chose, easing out; the reward table and the
// countdown texts.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/runtime/App.h"
#include "engine/ui/PrizeWheel.h"
#include "rewards/DailyReward.h"
#include "rewards/RewardCalendar.h"
#include "rewards/RewardPanels.h"

namespace rewards {
namespace {

// Spins a prize wheel frame by frame and compares where it stops with the segment drawn at the
// start, then checks the reward table and the countdown texts as plain functions. The fixture
// builds a node with eight segment and eight label children, attaches the wheel and fills it from
// WheelSegments. A test seeds the wheel, calls Spin, and steps Frame until spinning turns false.
// The draw is already known through target while the wheel still turns.
struct WheelFixture : ::testing::Test {
  engine::ManualClock clock;
  engine::App app{clock};
  engine::ui::PrizeWheel* wheel = nullptr;

  WheelFixture() {
    auto* node = app.CreateObject("wheel");
    for (int i = 0; i < 8; ++i) {
      node->CreateChild("seg" + std::to_string(i));
      node->CreateChild("label" + std::to_string(i));
    }
    wheel = node->AddComponent<engine::ui::PrizeWheel>();
    wheel->segments = WheelSegments();
    wheel->spinSeconds = 2;
  }
  void Frame() {
    clock.Advance(1.0 / 60);
    app.Frame();
  }
};

TEST_F(WheelFixture, EverySpinStopsOnItsDrawnSegmentAfterSlowingDown) {
  std::map<int, int> stops;
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    wheel->Seed(seed);
    int ended = -1, calls = 0;
    // The callback is expected once per spin, with the index of the segment reached. It writes to
    // locals of this loop pass, so the spin has to finish before the pass ends.
    ASSERT_TRUE(wheel->Spin([&](int i, const engine::ui::WheelSegment&) {
      ended = i;
      ++calls;
    }));
    EXPECT_FALSE(wheel->Spin({})) << "a second spin while one runs";
    const int target = wheel->target();
    // The first step has no earlier one to compare with, so lastStep starts at a huge value that
    // it cannot exceed.
    float last = wheel->angle(), lastStep = 1e9f;
    int frames = 0;
    // The limit of 600 frames, five times the expected length, keeps a wheel that fails to stop
    // from hanging the test.
    while (wheel->spinning() && frames < 600) {
      Frame();
      ++frames;
      if (!wheel->spinning()) break;
      // The angle falls as the wheel turns, so a forward step is the old angle minus the new one.
      const float step = last - wheel->angle();
      EXPECT_GE(step, 0) << "the wheel turned back";
      EXPECT_LE(step, lastStep + 1e-3f) << "the wheel sped up at frame " << frames;
      lastStep = step;
      last = wheel->angle();
    }
    // Two seconds at 60 frames a second make 120 frames; the tolerance of 2 covers rounding in the
    // summed time steps.
    EXPECT_NEAR(frames, 120, 2) << "a spin lasts its seconds";
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ended, target);
    EXPECT_EQ(wheel->SegmentAt(wheel->angle()), target) << "seed " << seed;
    // The label of the chosen segment is the one at the top.
    const auto* label = app.Find("wheel/label" + std::to_string(target));
    // For a label at labelRadius from the centre, a height above 0.85 of that radius means it lies
    // within about 32 degrees of the top.
    EXPECT_GT(label->rect.anchoredPosition.y, wheel->labelRadius * 0.85f);
    ++stops[target];
  }
  EXPECT_GE(stops.size(), 4u) << "forty seeds landed on too few segments";
}

TEST_F(WheelFixture, TheSameSeedGivesTheSameStops) {
  std::vector<int> first, second;
  for (auto* into : {&first, &second}) {
    wheel->Seed(99);
    for (int k = 0; k < 6; ++k) {
      // Spin is refused while another is running, so each pass of this loop runs the wheel to a
      // stop before asking again.
      ASSERT_TRUE(wheel->Spin({}));
      into->push_back(wheel->target());
      while (wheel->spinning()) Frame();
    }
  }
  EXPECT_EQ(first, second);
}

TEST(WheelPick, ChancesAreWeightsOverTheSegmentsInOrder) {
  engine::ui::PrizeWheel w;
  w.segments = WheelSegments();
  double total = 0;
  for (const auto& s : w.segments) total += s.chance;
  EXPECT_DOUBLE_EQ(total, 100);
  // Even draws over [0, 1) land on each segment as often as its chance says.
  std::map<int, int> hits;
  const int n = 10000;
  // The samples sit at the middle of 10000 equal slots, so a chance in whole hundredths of a
  // percent has its edges between samples and its hits come out exact: a chance of 5 would get
  // 500.
  for (int k = 0; k < n; ++k) ++hits[w.Pick((k + 0.5) / n)];
  for (std::size_t i = 0; i < w.segments.size(); ++i)
    EXPECT_EQ(hits[static_cast<int>(i)], static_cast<int>(w.segments[i].chance * n / 100)) << "segment " << i;
  EXPECT_EQ(w.Pick(0), 0);
  // A draw just below 1 must still land on the last segment, and a wheel without segments answers
  // -1.
  EXPECT_EQ(w.Pick(0.9999999), 7);
  engine::ui::PrizeWheel none;
  EXPECT_EQ(none.Pick(0.5), -1);
}

TEST(RewardTable, EachSegmentsRewardAndItsAmountAgree) {
  struct Row {
    int segment;
    // An empty optional is distinct from a reward of 0: segments 0 and 4 give no value, while
    // indexes outside the table, 8 and -1, give 0.
    std::optional<int> reward;
  } rows[] = {{0, std::nullopt}, {1, 1}, {2, 2}, {3, 3}, {4, std::nullopt}, {5, 4}, {6, 1}, {7, 5}, {8, 0}, {-1, 0}};
  for (const auto& r : rows) EXPECT_EQ(RewardOf(r.segment), r.reward) << r.segment;
  // What the wheel shows is what the segment is worth.
  const auto& segments = WheelSegments();
  // Segments without a reward have to show "0", which is why the empty optional is turned into 0
  // here.
  for (int i = 0; i < static_cast<int>(segments.size()); ++i)
    EXPECT_EQ(segments[static_cast<std::size_t>(i)].amount, std::to_string(RewardOf(i).value_or(0))) << i;
}

// Rounding comes before the split into fields, so 59.6 becomes 60 and carries to 00:01:00 instead
// of showing 60 seconds. Hours do not wrap at 24, negative times show as zero, and the half second
// in 10800.5 is rounded down.
TEST(CountdownText, HoursMinutesAndRoundedCarriedSeconds) {
  struct Row {
    float seconds;
    const char* text;
  } rows[] = {{0, "00:00:00"},       {0.4f, "00:00:00"},      {0.6f, "00:00:01"},      {59.6f, "00:01:00"},
              {3599.7f, "01:00:00"}, {86400, "24:00:00"},      {86399.2f, "23:59:59"}, {-5, "00:00:00"},
              {18000, "05:00:00"},   {10800.5f, "03:00:00"}};
  for (const auto& r : rows) EXPECT_EQ(DailyReward::CountdownText(r.seconds), r.text) << r.seconds;
  // The way back from text multiplies the fields out, 5 * 3600 = 18000. Text without three fields,
  // such as "12:00", gives 0.
  EXPECT_EQ(DailyReward::TimeTextSeconds("05:00:00"), 18000);
  EXPECT_EQ(DailyReward::TimeTextSeconds("23:59:59"), 86399);
  EXPECT_EQ(DailyReward::TimeTextSeconds(""), 0);
  EXPECT_EQ(DailyReward::TimeTextSeconds("12:00"), 0);
}

}  // namespace
}  // namespace rewards
