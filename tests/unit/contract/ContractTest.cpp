// Envelope success tests, the bearer rule by path and locale-free number text.
#include <gtest/gtest.h>

#include <clocale>
#include <locale>

#include "contract/Envelope.h"
#include "contract/NumberText.h"
#include "contract/Paths.h"

using contract::SuccessTest;

// The two tests agree on a JSON boolean and can part on anything else: IsTrue needs a real true,
// while IsNotFalse fails on a real false and lets a missing, null or text value through.
TEST(Envelope, SuccessTestsOnAnswersWithAndWithoutSuccess) {
  struct Case {
    const char* body;
    bool isTrue;
    bool isNotFalse;
  };
  const Case cases[] = {
      {R"({"success":true,"data":{}})", true, true},
      {R"({"success":false,"error":"x"})", false, false},
      {R"({"data":{}})", false, true},
      {R"({"success":"true"})", false, true},  // text is not the JSON boolean
      {R"({"success":null})", false, true},
  };
  for (const auto& c : cases) {
    auto parsed = contract::ParseEnvelope(c.body);
    // Stops the test here on a failed parse, since the lines below dereference the result.
    ASSERT_TRUE(parsed) << c.body;
    EXPECT_EQ(contract::PassesSuccessTest(*parsed, SuccessTest::IsTrue), c.isTrue) << c.body;
    EXPECT_EQ(contract::PassesSuccessTest(*parsed, SuccessTest::IsNotFalse), c.isNotFalse) << c.body;
  }
}

TEST(Envelope, NonObjectBodiesAreNotEnvelopes) {
  for (const char* body : {"", "[1,2]", "not json", "\"text\"", "{\"a\":"}) {
    EXPECT_FALSE(contract::ParseEnvelope(body)) << body;
  }
  // An array has no success member, which IsNotFalse would let pass in an object, so being no
  // object has to fail by itself.
  EXPECT_FALSE(contract::PassesSuccessTest(nlohmann::json::array(), SuccessTest::IsNotFalse));
}

TEST(Envelope, ErrorTextOnlyWhenText) {
  EXPECT_EQ(contract::ErrorText(*contract::ParseEnvelope(R"({"error":"Low balance"})")), "Low balance");
  // A number under error gives empty text, not "5".
  EXPECT_EQ(contract::ErrorText(*contract::ParseEnvelope(R"({"error":5})")), "");
  EXPECT_EQ(contract::ErrorText(contract::ErrorEnvelope("No")), "No");
}

// The players group needs the bearer except for two exact paths. A query is cut off before
// comparing, so winnerfeed?x=1 stays exempt, while checkpin2 is a different path and playersx a
// different group.
TEST(Paths, BearerRuleByPathGroupAndExceptions) {
  struct Case {
    const char* path;
    bool bearer;
  };
  const Case cases[] = {
      {"/api/v1/players/profile", true},
      {"/api/v1/players/debit", true},
      {"/api/v1/players/checkpin", false},
      {"/api/v1/players/winnerfeed", false},
      {"/api/v1/players/winnerfeed?x=1", false},
      {"/api/v1/players/checkpin2", true},
      {"/api/v1/payments/cashfree/token", true},
      {"/api/v1/transactions/player", true},
      {"/api/v1/notifications/player", true},
      {"/api/v1/games/leaderboard", true},
      {"/api/v1/auth/getbyphone", false},
      {"/api/v1/auth/player/verify", false},
      {"/api/v1/auth/maintanance", false},
      {"/api/v1/files/x.png", false},
      {"/api/v1/playersx/profile", false},
  };
  for (const auto& c : cases) EXPECT_EQ(contract::PathNeedsBearer(c.path), c.bearer) << c.path;
}

TEST(NumberText, ShortInvariantFormWhateverTheLocale) {
  // A comma-decimal locale must not leak into wire numbers.
  const char* previous = std::setlocale(LC_ALL, nullptr);
  // Copied because the next setlocale call may overwrite the text this pointer refers to.
  std::string saved = previous ? previous : "C";
  bool switched = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  struct Case {
    float value;
    const char* text;
  };
  // Negative zero loses its sign, and a million is written out in full without an exponent.
  const Case cases[] = {{12.5f, "12.5"}, {10.f, "10"}, {0.f, "0"}, {-0.f, "0"},
                        {0.1f, "0.1"},   {-3.f, "-3"}, {1000000.f, "1000000"}, {2.25f, "2.25"}};
  for (const auto& c : cases) EXPECT_EQ(contract::FloatText(c.value), c.text);
  // A failed parse becomes -1 and shows up as a mismatch instead of dereferencing an empty result.
  EXPECT_EQ(contract::ParseNumber("12.5").value_or(-1), 12.5);
  EXPECT_EQ(contract::ParseNumber(" 10 ").value_or(-1), 10);
  EXPECT_FALSE(contract::ParseNumber("12,5"));
  EXPECT_FALSE(contract::ParseNumber(""));
  EXPECT_FALSE(contract::ParseNumber("abc"));
  // The locale belongs to the whole process, so later tests would inherit the German one.
  std::setlocale(LC_ALL, saved.c_str());
  if (!switched) GTEST_LOG_(INFO) << "de_DE locale not installed; checked in the C locale only";
}
