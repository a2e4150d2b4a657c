// Request conventions as data: address, query, form and JSON bodies, the bearer rule, logs.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

#include "core/BackendRequest.h"
#include "engine/log/DebugLog.h"

namespace {
using core::Auth;
using core::BackendRequest;

// The result points into the request's own header list, so it is valid only while that request
// lives. Null means no header at all, which keeps a missing header distinct from one with an empty
// token.
const char* Bearer(const engine::HttpRequest& wire) {
  for (const auto& [name, value] : wire.headers) {
    if (name == "Authorization") return value.c_str();
  }
  return nullptr;
}

struct AuthCase {
  const char* path;
  Auth auth;
  bool bearer;
};

TEST(BackendRequest, AuthorizationByPathGroupAndItsExceptions) {
  // The path rule covers whole groups such as players/ and payments/, with checkpin and winnerfeed
  // as exceptions. playersx and the bare players path show that the group name must be followed by
  // a slash. The last three rows show that an explicit Bearer or None overrides the path in both
  // directions.
  const AuthCase cases[] = {
      {"/api/v1/players/profile", Auth::ByPath, true},
      {"/api/v1/players/online", Auth::ByPath, true},
      {"/api/v1/payments/order", Auth::ByPath, true},
      {"/api/v1/transactions/list", Auth::ByPath, true},
      {"/api/v1/notifications/all", Auth::ByPath, true},
      {"/api/v1/games/status", Auth::ByPath, true},
      {"/api/v1/auth/player/verify", Auth::ByPath, false},
      {"/api/v1/auth/getbyphone", Auth::ByPath, false},
      {"/api/v1/auth/maintanance", Auth::ByPath, false},
      {"/api/v1/players/checkpin", Auth::ByPath, false},
      {"/api/v1/players/winnerfeed", Auth::ByPath, false},
      {"/api/v1/playersx/profile", Auth::ByPath, false},
      {"/api/v1/players", Auth::ByPath, false},
      // The profile page's phone-code verification and the keyboard-aid feed carry it.
      {"/api/v1/auth/player/verify", Auth::Bearer, true},
      {"/api/v1/players/winnerfeed", Auth::Bearer, true},
      {"/api/v1/players/profile", Auth::None, false},
  };
  for (const auto& c : cases) {
    // Every row is tried in all three shapes, 16 x 3 = 48 requests, because the header must not
    // depend on how the body is sent. Both fields and members are filled so that each shape finds
    // its own data.
    for (auto shape : {core::RequestShape::Get, core::RequestShape::Form, core::RequestShape::Json}) {
      BackendRequest r;
      r.shape = shape;
      r.path = c.path;
      r.auth = c.auth;
      r.fields.Add("a", "1");
      r.members = {{"a", "1"}};
      auto wire = core::Prepare(r, "https://api.example.test", "tok123");
      const char* header = Bearer(wire);
      EXPECT_EQ(header != nullptr, c.bearer) << c.path << " shape " << static_cast<int>(shape);
      if (header) {
        EXPECT_STREQ(header, "Bearer tok123");
      }
    }
  }
  // An empty token still sends the header, with nothing after "Bearer ".
  auto wire = core::Prepare(BackendRequest::Get("/api/v1/players/profile"), "http://h", "");
  ASSERT_NE(Bearer(wire), nullptr);
  EXPECT_STREQ(Bearer(wire), "Bearer ");
}

TEST(BackendRequest, AddressAndPercentEncodedQuery) {
  // The device token holds the characters that would break a query if sent raw. A space becomes
  // %20 and not a plus sign, and the two UTF-8 bytes C3 BC are escaped one by one.
  auto r = BackendRequest::Get("/api/v1/auth/getbyphone",
                               {{"phone", "919876543210"}, {"deviceToken", "a b/c+d&e=\xC3\xBC"}});
  auto wire = core::Prepare(r, "http://127.0.0.1:8080", "");
  EXPECT_EQ(wire.kind, engine::HttpRequest::Kind::Get);
  EXPECT_EQ(wire.url,
            "http://127.0.0.1:8080/api/v1/auth/getbyphone?phone=919876543210&deviceToken="
            "a%20b%2Fc%2Bd%26e%3D%C3%BC");
  // Without parameters the address must end at the path, with no trailing question mark.
  EXPECT_EQ(core::Prepare(BackendRequest::Get("/api/v1/players/page"), "http://h", "").url,
            "http://h/api/v1/players/page");
}

class CommaLocale : public ::testing::Test {
 protected:
  // Switches the C library to a locale with a decimal comma, where printf-style formatting would
  // write 12,5 into a form. active_ stays false when none of the names can be loaded.
  void SetUp() override {
    // The name is copied into a string because a later setlocale call may overwrite the storage it
    // points to.
    previous_ = std::setlocale(LC_ALL, nullptr);
    // The build tree carries a generated de_DE locale when the machine has none.
    if (const char* build = std::getenv("VANTRELO_BUILD")) {
      ::setenv("LOCPATH", (std::string(build) + "/locale").c_str(), 1);
    }
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8", "de_DE"}) {
      if (std::setlocale(LC_ALL, name) != nullptr) {
        active_ = true;
        return;
      }
    }
  }
  // The locale belongs to the whole process, so leaving it switched would affect the tests that
  // run afterwards.
  void TearDown() override { std::setlocale(LC_ALL, previous_.c_str()); }
  bool active_ = false;
  std::string previous_;
};

TEST_F(CommaLocale, FormNumbersUseThePointWithoutTrailingZeros) {
  // Confirms that the comma is really in force; otherwise the checks below would pass without
  // proving anything about locales.
  if (active_) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.1f", 12.5);
    ASSERT_STREQ(buf, "12,5") << "the locale did not switch the C library to a comma";
  }
  engine::FormFields fields;
  // 10.0f must come out as 10, and 0.1f as 0.1 rather than the longer digits it shows when widened
  // to double. The mix of float, double, int and text covers the different Add overloads.
  fields.Add("amount", 12.5f).Add("fee", 10.0f).Add("bonus", 0.1f).Add("win", 2.5)
      .Add("count", 3).Add("note", "a b");
  auto wire = core::Prepare(BackendRequest::Form("/api/v1/payments/add", fields), "http://h", "t");
  EXPECT_EQ(wire.kind, engine::HttpRequest::Kind::Form);
  EXPECT_EQ(engine::EncodePairs(wire.fields.Items()),
            "amount=12.5&fee=10&bonus=0.1&win=2.5&count=3&note=a%20b");
  // The skip comes last so that the form is still checked in the default locale before the test is
  // reported as skipped.
  if (!active_) GTEST_SKIP() << "no comma-decimal locale installed; checked in the C locale only";
}

TEST(BackendRequest, JsonBodyKeepsDeclaredOrderAndAllStrings) {
  // Sorted keys would put playerId before token, so the expected body also proves that the order
  // is kept. The empty token stays in the body, and the quotes inside zeta are escaped.
  auto r = BackendRequest::Json("/api/v1/players/checkpin",
                                {{"pin", "1234"}, {"token", ""}, {"playerId", "p1"}, {"zeta", "\"q\""}});
  auto wire = core::Prepare(r, "http://h", "secret");
  EXPECT_EQ(wire.kind, engine::HttpRequest::Kind::Raw);
  EXPECT_EQ(wire.contentType, "application/json");
  EXPECT_EQ(wire.body, R"({"pin":"1234","token":"","playerId":"p1","zeta":"\"q\""})");
  EXPECT_EQ(Bearer(wire), nullptr);  // the PIN check is itself a sign-in
}

TEST(BackendRequest, DescriptionsForTheLogHoldNoSecrets) {
  // Values are masked by member name: pin and token are hidden while playerId stays readable, so a
  // log line can still be tied to a player.
  auto pin = BackendRequest::Json("/api/v1/players/checkpin",
                                  {{"pin", "4321"}, {"token", "tok-999"}, {"playerId", "p1"}});
  auto text = core::Describe(pin);
  EXPECT_EQ(text, "POST /api/v1/players/checkpin pin=*** token=*** playerId=p1");

  auto otp = BackendRequest::Json("/api/v1/auth/player/verify",
                                  {{"phone", "919876543210"}, {"code", "5678"}, {"firebaseToken", "ft"}});
  EXPECT_EQ(core::Describe(otp),
            "POST /api/v1/auth/player/verify phone=919876543210 code=*** firebaseToken=***");

  engine::FormFields f;
  f.Add("account", "12345").Add("ifsc", "X");
  // Secret marks a further name for this one request, which hides account while ifsc stays
  // visible.
  auto custom = BackendRequest::Form("/api/v1/payments/bank", f).Secret("account");
  EXPECT_EQ(core::Describe(custom), "POST /api/v1/payments/bank account=*** ifsc=X");
  // The log's own masking leaves an already masked description whole.
  for (const auto* r : {&pin, &otp, &custom}) {
    // Masking has to be stable: running the log's filter over a finished description must change
    // nothing, or the *** marks and the fields after them could be garbled.
    EXPECT_EQ(engine::Log().Redact(core::Describe(*r)), core::Describe(*r));
  }

  // The secrets sit at the top level, in a nested object and inside an array, so the redaction has
  // to walk the whole answer.
  auto answer = nlohmann::json::parse(
      R"({"success":true,"token":"tok-999","playerId":"p1","data":{"pin":"1","items":[{"otp":"2","x":1}]}})");
  auto redacted = core::RedactedForLog(answer).dump();
  EXPECT_EQ(redacted.find("tok-999"), std::string::npos);
  // The search includes the quotes, so it finds the pin value "1" but not the number in "x":1 or
  // the end of "p1", both of which must survive.
  EXPECT_EQ(redacted.find("\"1\""), std::string::npos);
  EXPECT_EQ(redacted.find("\"2\""), std::string::npos);
  EXPECT_NE(redacted.find("\"playerId\":\"p1\""), std::string::npos);
  EXPECT_NE(redacted.find("\"x\":1"), std::string::npos);
}

}  // namespace
