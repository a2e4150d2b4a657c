// Date of birth, gender and the cutting of notice texts.
#include <gtest/gtest.h>

#include "social/ProfileRules.h"

namespace social {
namespace {

// std::tm counts years from 1900 and months from 0, so 25 December 2026 is stored as 126, 11, 25.
// The time fields stay zero.
std::tm Day(int y, int m, int d) {
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = m - 1;
  t.tm_mday = d;
  return t;
}

// Today is passed in, which keeps the limit fixed: 25-12-2026 is still accepted and the next day
// is not. 2000 is a leap year and 1900 is not. The last entry has a full-width digit, which must
// not pass as an ASCII one.
TEST(ProfileRules, DateOfBirthIsARealPastDayWrittenDDMMYYYY) {
  const std::tm today = Day(2026, 12, 25);
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"29-02-2024", true},  {"29-02-2023", false}, {"31-04-2000", false}, {"30-04-2000", true},
      {"29-02-2000", true},  {"29-02-1900", false}, {"1-1-2000", false},   {"01-13-2000", false},
      {"00-01-2000", false}, {"25-12-2026", true},  {"26-12-2026", false}, {"01-01-2027", false},
      {"31-12-1999", true},  {"31/12/1999", false}, {"31-12-1999 ", false}, {"", false},
      {"3１-12-1999", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidDOB(c.text, today), c.valid) << c.text;
}

// Matching is case-sensitive: "Female" falls back to index 0 like any unknown text.
TEST(ProfileRules, GenderOptionsRoundTripAndUnknownIsMale) {
  for (int i = 0; i < 3; ++i) EXPECT_EQ(GenderIndex(GenderName(i)), i);
  EXPECT_EQ(GenderIndex("Female"), 0);
  EXPECT_EQ(GenderIndex(""), 0);
  EXPECT_EQ(GenderName(7), "male");
}

TEST(ProfileRules, TextsLoseTheirQuotesAndAreCutAtTheLimitInCharacters) {
  EXPECT_EQ(CutText(std::string(65, 'a'), 65), std::string(65, 'a'));
  EXPECT_EQ(CutText(std::string(66, 'a'), 65), std::string(65, 'a') + "...");
  EXPECT_EQ(CutText("\"" + std::string(65, 'a') + "\"", 65), std::string(65, 'a')) << "quotes do not count";
  // Devanagari letters are three bytes each: the cut falls between letters, never inside one.
  std::string hindi;
  for (int i = 0; i < 70; ++i) hindi += "\xE0\xA4\x95";
  const std::string cut = CutText(hindi, 65);
  // 65 letters of three bytes and three dots make 198 bytes; a limit counted in bytes would keep
  // only 21 whole letters.
  EXPECT_EQ(cut.size(), 65u * 3 + 3);
  EXPECT_EQ(cut.substr(cut.size() - 3), "...");
}

}  // namespace
}  // namespace social
