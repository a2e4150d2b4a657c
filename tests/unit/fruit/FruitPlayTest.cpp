// The fruit play: the shared throw sequence, slicing, chains and bombs.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "fruit/FruitPlay.h"
#include "fruit/FruitRandom.h"

namespace {

using fruit::FruitItem;
using fruit::FruitKind;
using fruit::FruitPlay;
using fruit::FruitPlayDef;
using fruit::FruitRandom;

constexpr float kStep = 0.02f;

FruitPlayDef Seeded(const char* room) {
  FruitPlayDef def;
  def.seed = FruitRandom::SeedFrom(room);
  return def;
}

// Steps until `wanted` items of the kind asked for fly unsliced over the bottom third; those items.
std::vector<const FruitItem*> WaitFor(FruitPlay& play, std::size_t wanted, bool bombs, double limit = 120) {
  for (double t = 0; t < limit; t += kStep) {
    play.Step(kStep);
    std::vector<const FruitItem*> found;
    for (const FruitItem& it : play.items())
      if (!it.sliced && (it.kind == FruitKind::Bomb) == bombs && play.Position(it).y > -5) found.push_back(&it);
    if (found.size() >= wanted) return found;
  }
  return {};
}

// A short stroke straight through the item's centre.
int SliceThrough(FruitPlay& play, const FruitItem& item) {
  const fruit::Vec2 p = play.Position(item);
  return play.Swipe({p.x - 0.2f, p.y}, {p.x + 0.2f, p.y});
}

TEST(FruitRandomTest, SameSeedSameNumbersAndRangesStayInside) {
  FruitRandom a(FruitRandom::SeedFrom("room-42")), b(FruitRandom::SeedFrom("room-42"));
  std::vector<int> seen(6, 0);
  for (int i = 0; i < 600; ++i) {
    const int v = a.Range(3, 8);
    EXPECT_EQ(v, b.Range(3, 8));
    ASSERT_GE(v, 3);
    ASSERT_LE(v, 8);
    ++seen[v - 3];
    const float u = a.Unit();
    EXPECT_EQ(u, b.Unit());
    ASSERT_GE(u, 0.0f);
    ASSERT_LT(u, 1.0f);
  }
  for (int count : seen) EXPECT_GT(count, 0);  // every value comes up
  EXPECT_NE(FruitRandom::SeedFrom("room-42"), FruitRandom::SeedFrom("room-43"));
}

// Two phones of one room: one player slices everything it can, the other nothing; the throws
// they get are the same, one by one. Another room gets other throws.
TEST(FruitPlayTest, BothPhonesOfARoomGetTheSameThrowsWhateverTheirPlayersDo) {
  FruitPlay busy(Seeded("66a1f0c2e4-room")), idle(Seeded("66a1f0c2e4-room")), other(Seeded("another-room"));
  for (double t = 0; t < 60; t += kStep) {
    busy.Step(kStep);
    idle.Step(kStep);
    other.Step(kStep);
    busy.Swipe({-4.5f, -8}, {4.5f, 8});
    busy.Swipe({4.5f, -8}, {-4.5f, 8});
  }
  ASSERT_GT(busy.launched().size(), 30u);
  EXPECT_GT(busy.score(), 0);
  EXPECT_EQ(idle.score(), 0);
  EXPECT_EQ(busy.launched(), idle.launched());
  EXPECT_NE(busy.launched(), other.launched());
  EXPECT_TRUE(std::any_of(idle.launched().begin(), idle.launched().end(),
                          [](const fruit::FruitLaunch& l) { return l.kind == FruitKind::Bomb; }));
}

TEST(FruitPlayTest, ThrowsRiseIntoTheFieldAndFallOutOfIt) {
  FruitPlay play(Seeded("arc"));
  float highest = -100;
  for (double t = 0; t < 30; t += kStep) {
    play.Step(kStep);
    for (const FruitItem& it : play.items()) {
      const fruit::Vec2 p = play.Position(it);
      highest = std::max(highest, p.y);
      EXPECT_LT(p.y, fruit::kFieldHeight / 2) << "item " << it.id << " left over the top";
      EXPECT_LT(std::abs(p.x), fruit::kFieldWidth / 2 + it.radius) << "item " << it.id << " left by a side";
    }
  }
  EXPECT_GT(highest, 0.0f);
  // Nothing stays: after the last throws fall, the field holds only what is still in flight.
  EXPECT_LT(play.items().size(), 8u);
}

TEST(FruitPlayTest, ATapSlicesNothingAndAMissScoresNothing) {
  FruitPlay play(Seeded("tap"));
  const auto items = WaitFor(play, 1, false);
  ASSERT_EQ(items.size(), 1u);
  const fruit::Vec2 p = play.Position(*items[0]);
  EXPECT_EQ(play.Swipe(p, p), 0);
  EXPECT_EQ(play.Swipe({p.x + 2, p.y + 2}, {p.x + 3, p.y + 2}), 0);
  EXPECT_EQ(play.score(), 0);
  EXPECT_EQ(SliceThrough(play, *items[0]), 1);
  EXPECT_EQ(SliceThrough(play, *items[0]), 0) << "a fruit is sliced once";
}

TEST(FruitPlayTest, QuickChainsScoreMoreAndASlowSliceStartsAgain) {
  FruitPlay play(Seeded("chain"));
  const auto items = WaitFor(play, 3, false);
  ASSERT_EQ(items.size(), 3u);
  std::vector<int> combos;
  play.onSlice = [&](const fruit::FruitSlice& s) { combos.push_back(s.combo); };
  EXPECT_EQ(SliceThrough(play, *items[0]), 1);
  EXPECT_EQ(SliceThrough(play, *items[1]), 2);
  EXPECT_EQ(SliceThrough(play, *items[2]), 3);
  EXPECT_EQ(play.score(), 6);
  EXPECT_EQ(combos, (std::vector<int>{1, 2, 3}));
  const auto later = WaitFor(play, 1, false);
  ASSERT_EQ(later.size(), 1u);
  ASSERT_GT(play.time() - 0.35, 0.0);
  EXPECT_EQ(SliceThrough(play, *later[0]), 1);
}

TEST(FruitPlayTest, ABombCostsPointsButNeverTakesTheScoreBelowZero) {
  FruitPlay play(Seeded("bombs"));
  const auto bomb = WaitFor(play, 1, true);
  ASSERT_FALSE(bomb.empty());
  EXPECT_EQ(SliceThrough(play, *bomb[0]), 0);  // nothing to lose yet
  EXPECT_EQ(play.score(), 0);

  FruitPlay rich(Seeded("bombs"));
  // Slice every fruit for a while, then the first bomb: it costs 5.
  for (double t = 0; t < 120 && rich.score() < 12; t += kStep) {
    rich.Step(kStep);
    for (const FruitItem& it : rich.items())
      if (!it.sliced && it.kind != FruitKind::Bomb && rich.Position(it).y > -7) SliceThrough(rich, it);
  }
  ASSERT_GE(rich.score(), 12);
  const int before = rich.score();
  const auto next = WaitFor(rich, 1, true);
  ASSERT_FALSE(next.empty());
  EXPECT_EQ(SliceThrough(rich, *next[0]), -5);
  EXPECT_EQ(rich.score(), before - 5);
}

}  // namespace
