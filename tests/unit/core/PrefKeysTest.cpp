// Preference keys: defaults of a fresh profile, typed reads, persistence across a reopen.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <unistd.h>

#include "core/PrefKeys.h"
#include "engine/store/MemoryPreferenceStore.h"
#include "engine/store/SqlitePreferenceStore.h"

namespace {
using nlohmann::json;

// The expected value is json so that one table can hold text, whole numbers and fractions.
struct DefaultCase {
  const char* key;
  json expected;
};

TEST(PrefKeys, DefaultsAsTabled) {
  const DefaultCase cases[] = {
      {"token", ""},           {"playerId", ""},          {"LoginValue", "N"},
      {"LoginEmailCheck", 0},  {"mobilenumber", ""},      {"OpenReffer", 0},
      {"ProfileURL", ""},      {"principalSubdivision", ""},
      {"principalSubdivisionCode", ""},                   {"latitude", ""},
      {"longitude", ""},       {"SoundValue", 0},         {"VibrationValue", 0},
      {"TouchValue", 0},       {"AvatarValue", 0},        {"SelectedAvatarIndex", -1},
      {"Default_User_Name", ""},                          {"AddedBankValue", 0},
      {"PlayedGame", 0},       {"WonPlayedGame", 0.0},    {"GameGetLinkData", "none"},
      {"GameNameRecent1", "none"}, {"GameNameRecent2", "none"},
      {"GameNameRecent3", "none"}, {"GameNameRecent4", "none"},
      {"PolldId", "none"},     {"Date0", 0},              {"Date29", 0},
      {"orderid", ""},         {"AadharNumber", ""},      {"AadharName", ""},
      {"PANNumber", ""},       {"PANName", ""},           {"AadharVerificationStatus", 0},
      {"PANVerificationStatus", 0},                       {"SelectedLanguage", "English"},
      {"DailyRewardValue", 0}, {"SystemTimeStore", ""},   {"LastTimeDate", ""},
      {"GameTimeStore", ""},   {"audio", 1},              {"striker", 0},
      {"master_stiker", 0},    {"chance", 0},
  };
  for (const auto& c : cases) {
    // nlohmann compares numbers by value across its number types, so 0 would equal 0.0 here. The
    // kind of each default is checked separately, through the variant index in the next test.
    EXPECT_EQ(core::DefaultFor(c.key), c.expected) << c.key;
  }
  // Every fixed key is covered above (the table is not allowed to grow unseen).
  EXPECT_EQ(core::AllPrefKeys().size() + 2, std::size(cases));
}

TEST(PrefKeys, TypesMatchDefaultsAndNamesAreUnique) {
  std::set<std::string_view> names;
  for (const core::PrefKey& k : core::AllPrefKeys()) {
    EXPECT_TRUE(names.insert(k.name).second) << k.name;
    // The enum value of the type doubles as the position of the alternative inside the fallback.
    // Reordering one without the other breaks this link.
    const auto index = k.fallback.index();
    EXPECT_EQ(index, static_cast<std::size_t>(k.type)) << k.name;
  }
}

TEST(PrefKeys, UnknownAndMalformedKeysHaveNoDefault) {
  // Lookup is case-sensitive, and a day key takes a plain number from 0 to 29: a leading zero, a
  // sign, a blank or trailing text makes it unknown.
  for (const char* key : {"", "Token", "loginvalue", "Date", "Date30", "Date01", "Date-1",
                          "Date1x", "GameNameRecent5", "Date 1"}) {
    EXPECT_TRUE(core::DefaultFor(key).is_null()) << key;
  }
  EXPECT_EQ(core::DayKey(7), "Date7");
  EXPECT_NE(core::FindPrefKey(core::DayKey(29)), nullptr);
}

TEST(PrefKeys, ReadPrefGivesStoredValuesOfAnyType) {
  engine::MemoryPreferenceStore store;
  // Nothing is stored yet, so these reads fall back to the table, and a key unknown to the table
  // gives null.
  EXPECT_EQ(core::ReadPref(store, "LoginValue"), "N");
  EXPECT_EQ(core::ReadPref(store, "SelectedAvatarIndex"), -1);
  EXPECT_TRUE(core::ReadPref(store, "someOtherKey").is_null());

  store.SetString("LoginValue", "Y");
  store.SetInt("SelectedAvatarIndex", 3);
  store.SetFloat("WonPlayedGame", 12.5f);
  // A stored empty text differs from a missing key: it must read back as "" and not as null.
  store.SetString("customText", "");
  // The lowest 32-bit int, written as a subtraction because 2147483648 does not fit an int before
  // the minus is applied.
  store.SetInt("customInt", -2147483647 - 1);
  store.SetFloat("customFloat", 0.25f);
  EXPECT_EQ(core::ReadPref(store, "LoginValue"), "Y");
  EXPECT_EQ(core::ReadPref(store, "SelectedAvatarIndex"), 3);
  // 12.5 and 0.25 are exact in binary, so the float that was stored equals the double literal
  // without a tolerance.
  EXPECT_EQ(core::ReadPref(store, "WonPlayedGame"), 12.5);
  EXPECT_EQ(core::ReadPref(store, "customText"), "");
  EXPECT_EQ(core::ReadPref(store, "customInt"), -2147483647 - 1);
  EXPECT_EQ(core::ReadPref(store, "customFloat"), 0.25);
}

class PrefFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep tests that run side by side out of each other's files.
    dir_ = std::filesystem::temp_directory_path() /
           ("vantrelo-core-prefs-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run with the same process id may have left. The folder is not created
    // here, so the store is first opened on a path that does not exist yet.
    std::filesystem::remove_all(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path File() const { return dir_ / "prefs.sqlite"; }
  std::filesystem::path dir_;
};

TEST_F(PrefFile, FreshFileReadsDefaultsAndValuesSurviveReopen) {
  {
    // The block closes this store before the same file is opened again below, so the later values
    // have to come from disk.
    engine::SqlitePreferenceStore store(File());
    ASSERT_TRUE(store.Persistent()) << store.Problem();
    for (const core::PrefKey& k : core::AllPrefKeys()) {
      EXPECT_EQ(core::ReadPref(store, k.name), core::DefaultFor(k.name)) << k.name;
    }
    store.SetString("LoginValue", "Y");
    store.SetInt("SelectedAvatarIndex", 2);
    store.SetInt(core::DayKey(4), 1);
    store.SetFloat("WonPlayedGame", 40.5f);
    store.SetString("GameNameRecent1", "Carrom");
    ASSERT_TRUE(store.Save());
  }
  engine::SqlitePreferenceStore reopened(File());
  EXPECT_EQ(core::ReadPref(reopened, "LoginValue"), "Y");
  EXPECT_EQ(core::ReadPref(reopened, "SelectedAvatarIndex"), 2);
  EXPECT_EQ(core::ReadPref(reopened, "Date4"), 1);
  // Date4 was written and Date5 was not, so the neighbouring day must still read its default.
  EXPECT_EQ(core::ReadPref(reopened, "Date5"), 0);
  EXPECT_EQ(core::ReadPref(reopened, "WonPlayedGame"), 40.5);
  EXPECT_EQ(core::ReadPref(reopened, "GameNameRecent1"), "Carrom");
  EXPECT_EQ(core::ReadPref(reopened, "GameNameRecent2"), "none");

  // Erasing everything brings the defaults back.
  reopened.DeleteAll();
  EXPECT_EQ(core::ReadPref(reopened, "LoginValue"), "N");
  EXPECT_EQ(core::ReadPref(reopened, "SelectedAvatarIndex"), -1);
}

}  // namespace
