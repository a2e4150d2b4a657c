// The match context: catalogue amounts held in whole paise, the three ways a tournament ends,
// and DataManager's fields reading the one context the program hands it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/DataManager.h"
#include "core/MatchContext.h"
#include "engine/store/MemoryPreferenceStore.h"

namespace {

TEST(MatchContext, CatalogueAmountsBecomeWholePaise) {
  struct Case {
    double rupees;
    std::int64_t paise;
  } const cases[] = {
      {10, 1000},
      {10.5, 1050},
      {0.1f, 10},      // as a float card amount carries it
      {19.99f, 1999},
      {0.004, 0},      // below half a paisa
      {0.005, 1},
      {-2.5, -250},    // kept as given: the service refuses it, not the context
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {std::numeric_limits<double>::infinity(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(core::PaiseOf(c.rupees), c.paise) << c.rupees;
}

TEST(MatchContext, EnteringForgettingAndLeaving) {
  core::MatchContext m;
  m.seats.push_back({"me", "Asha", "120", "t0", 1, 0, ""});
  m.roomId = "room1";
  m.Enter("t1", 10.5f, 18.9f, 2);
  EXPECT_EQ(m.tournamentId, "t1");
  EXPECT_EQ(m.entryPaise, 1050);
  EXPECT_EQ(m.prizePaise, 1890);
  EXPECT_EQ(m.bonusCutPaise, 200);
  EXPECT_FLOAT_EQ(m.EntryRupees(), 10.5f);
  EXPECT_EQ(m.seats.size(), 1u) << "entering a card does not touch the seats";

  core::MatchContext forgot = m;
  forgot.ForgetEntry();
  EXPECT_EQ(forgot.tournamentId, "");
  EXPECT_EQ(forgot.entryPaise + forgot.prizePaise + forgot.bonusCutPaise, 0);
  EXPECT_EQ(forgot.seats.size(), 1u);

  core::MatchContext left = m;
  left.LeaveTournament();
  EXPECT_EQ(left.tournamentId, "");
  EXPECT_EQ(left.entryPaise, 0);
  EXPECT_TRUE(left.seats.empty());
  EXPECT_EQ(left.prizePaise, 1890) << "a result screen still showing reads the prize";
}

TEST(MatchContext, DataManagerShowsTheContextItWasGiven) {
  engine::MemoryPreferenceStore prefs;
  core::MatchContext shared;
  core::DataManagerDef def;
  def.prefs = &prefs;
  def.match = &shared;
  core::DataManager dm(def);
  shared.Enter("t7", 25, 45, 5);
  shared.seats.push_back({"u1", "Ravi", "50", "t7", 1, 2, ""});
  EXPECT_EQ(&dm.match(), &shared);
  EXPECT_EQ(dm.tournamentID, "t7");
  EXPECT_FLOAT_EQ(dm.tourEntryMoney, 25);
  EXPECT_FLOAT_EQ(dm.winAmount, 45);
  EXPECT_FLOAT_EQ(dm.tourBonuseCutAmount, 5);
  ASSERT_EQ(dm.joinPlayerDatas.size(), 1u);
  dm.joinPlayerDatas.clear();  // the seating rules write through the view
  EXPECT_TRUE(shared.seats.empty());

  // Without one it keeps its own, and two of them do not share.
  core::DataManagerDef alone;
  alone.prefs = &prefs;
  core::DataManager a(alone), b(alone);
  a.match().Enter("t1", 10, 18, 0);
  EXPECT_EQ(a.tournamentID, "t1");
  EXPECT_EQ(b.tournamentID, "");
  EXPECT_FLOAT_EQ(b.tourEntryMoney, 0);
}

}  // namespace
