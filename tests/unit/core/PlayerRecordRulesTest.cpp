// Rules over the player record: default name, membership status, date-time reading.
#include <gtest/gtest.h>

#include "core/DefaultName.h"
#include "core/Membership.h"
#include "engine/store/MemoryPreferenceStore.h"

namespace {

// The name is "user", the drawn number and the first five characters of the phone: 512 and
// "919876543210" give "user" + "512" + "91987". Once stored, it blocks any further draw.
TEST(DefaultName, MadeOnceFromNumberAndPhonePrefix) {
  engine::MemoryPreferenceStore prefs;
  core::PlayerData record;
  record.phone = "919876543210";
  std::vector<std::pair<int, int>> asked;
  // Keeps the bounds of each draw, so the test sees both the range asked for and that a second
  // call draws nothing.
  auto random = [&](int lo, int hi) {
    asked.emplace_back(lo, hi);
    return 512;
  };
  EXPECT_TRUE(core::EnsureDefaultName(prefs, record, random));
  EXPECT_EQ(prefs.GetString("Default_User_Name"), "user51291987");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], std::make_pair(99, 998));

  // A second fill keeps the first name, even with another phone.
  record.phone = "911111111111";
  EXPECT_FALSE(core::EnsureDefaultName(prefs, record, random));
  EXPECT_EQ(prefs.GetString("Default_User_Name"), "user51291987");
  EXPECT_EQ(asked.size(), 1u);
}

TEST(DefaultName, NotMadeForAPlayerWithAFirstNameAndShortPhonesUsedWhole) {
  engine::MemoryPreferenceStore prefs;
  core::PlayerData named;
  named.firstName = "Asha";
  named.phone = "919876543210";
  // This call must leave the store without a name, because the second half uses the same store and
  // would otherwise get false.
  EXPECT_FALSE(core::EnsureDefaultName(prefs, named, [](int, int) { return 100; }));
  EXPECT_FALSE(prefs.HasKey("Default_User_Name"));

  core::PlayerData shortPhone;
  shortPhone.phone = "91";
  // Two characters are fewer than the five normally taken, so the phone goes in whole: "user" +
  // "99" + "91".
  EXPECT_TRUE(core::EnsureDefaultName(prefs, shortPhone, [](int, int) { return 99; }));
  EXPECT_EQ(prefs.GetString("Default_User_Name"), "user9991");
}

TEST(DefaultName, DeviceRandomStaysInRange) {
  auto random = core::DeviceRandom();
  for (int i = 0; i < 2000; ++i) {
    int n = random(core::kDefaultNameMin, core::kDefaultNameMax);
    ASSERT_GE(n, 99);
    ASSERT_LE(n, 998);
  }
}

struct DateCase {
  const char* text;
  const char* expected;  // nullptr: cannot be read
};

TEST(DateTime, ReadsIsoFormsAndRefusesTheRest) {
  // Readable text comes back in UTC with three decimals. The offset is taken off the local time:
  // 10:20:30 at +05:30 becomes 04:50:30, and 01:00 at -0200 becomes 03:00. Digits past the
  // millisecond are cut, and text without a zone counts as UTC.
  const DateCase cases[] = {
      {"2025-03-04T10:20:30.123Z", "2025-03-04T10:20:30.123Z"},
      {"2025-03-04T10:20:30Z", "2025-03-04T10:20:30.000Z"},
      {"2025-03-04 10:20:30", "2025-03-04T10:20:30.000Z"},
      {"2025-03-04T10:20", "2025-03-04T10:20:00.000Z"},
      {"2025-03-04", "2025-03-04T00:00:00.000Z"},
      {"2025/03/04", "2025-03-04T00:00:00.000Z"},
      {"  2025-03-04T10:20:30.5Z ", "2025-03-04T10:20:30.500Z"},
      {"2025-03-04T10:20:30.123456+05:30", "2025-03-04T04:50:30.123Z"},
      {"2025-03-04T01:00:00-0200", "2025-03-04T03:00:00.000Z"},
      {"2024-02-29T23:59:59Z", "2024-02-29T23:59:59.000Z"},
      {"2025-02-29T00:00:00Z", nullptr},
      {"2025-13-01", nullptr},
      {"2025-03-04T24:00:00Z", nullptr},
      {"2025-03-04T10:61", nullptr},
      {"2025-03-04X", nullptr},
      {"2025-03/04", nullptr},
      {"04-03-2025", nullptr},
      {"", nullptr},
      {"none", nullptr},
      {"2025-03-04T10:20:30Zjunk", nullptr},
  };
  for (const auto& c : cases) {
    auto parsed = core::ParseDateTime(c.text);
    if (c.expected == nullptr) {
      EXPECT_FALSE(parsed.has_value()) << c.text;
    } else {
      // Has to end the test on failure, since the next line dereferences the optional.
      ASSERT_TRUE(parsed.has_value()) << c.text;
      EXPECT_EQ(core::FormatDateTime(*parsed), c.expected) << c.text;
    }
  }
  EXPECT_EQ(core::FormatDateTime(core::MinDateTime()), "0001-01-01T00:00:00.000Z");
}

TEST(Membership, PremiumOnlyForVipAndExpiryParsed) {
  core::PlayerData record;
  record.membership = "vip";
  record.membership_type = "gold";
  record.membership_expire = "2020-01-01T00:00:00.000Z";  // past: still premium here
  auto vip = core::MembershipOf(record);
  EXPECT_TRUE(vip.isPremiumMember);
  EXPECT_EQ(vip.membershipType, "gold");
  EXPECT_EQ(core::FormatDateTime(vip.membershipExpireDate), "2020-01-01T00:00:00.000Z");

  // Text that is no date turns into MinDateTime and leaves the premium flag alone.
  record.membership_expire = "soon";
  auto unreadable = core::MembershipOf(record);
  EXPECT_TRUE(unreadable.isPremiumMember);
  EXPECT_EQ(unreadable.membershipExpireDate, core::MinDateTime());

  // The match is exact, so capitals or a trailing blank fail it. The record still holds type
  // "gold" and a readable expiry here, which shows that both are dropped for a player who is not
  // premium.
  for (const char* other : {"free", "VIP", "", "vip "}) {
    record.membership = other;
    record.membership_expire = "2030-01-01";
    auto status = core::MembershipOf(record);
    EXPECT_FALSE(status.isPremiumMember) << other;
    EXPECT_EQ(status.membershipType, "") << other;
    EXPECT_EQ(status.membershipExpireDate, core::MinDateTime()) << other;
  }
}

}  // namespace
