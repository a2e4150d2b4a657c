// Sign-in flows and the player record over real HTTP against a SQLite file.
#include <gtest/gtest.h>

#include "ServerKit.h"

namespace {

using kit::json;
using kit::Reply;

// Checks sign-in by code, by PIN and by the email route, then the profile record and the status
// pages, by sending requests to a running server. Each test starts its own kit::Running, so the
// same phone number is new each time and no test depends on another. Requests go through the
// client of that server, and a Reply gives the status, the success flag, the error text and the
// data. Waiting is done by moving the server's clock with Advance, and CodeFor supplies the
// sign-in code.
const std::string kPhone = "919876543210";

json RegisterBody(const std::string& phone) {
  return {{"phone", phone}, {"deviceToken", "device-1"}, {"countryCode", "91"}, {"firebaseToken", "pqtrwvk"}};
}

// Whether any value in an answer is the code, as text or as a number. A search of the raw text
// would also find four digits inside an id or a time stamp.
bool CarriesValue(const json& j, const std::string& code) {
  // The whole text has to match: with the code 4821, an id like "a4821f" does not count.
  if (j.is_string()) return j.get<std::string>() == code;
  if (j.is_number_integer()) return std::to_string(j.get<long long>()) == code;
  // Walks arrays and objects to any depth. Iterating over an object visits its values, so field
  // names are not compared.
  if (j.is_structured()) {
    for (const auto& item : j) {
      if (CarriesValue(item, code)) return true;
    }
  }
  return false;
}

json VerifyBody(const std::string& phone, const std::string& code) {
  return {{"phone", phone}, {"code", code}, {"deviceType", "android"}, {"deviceToken", "device-1"}, {"gamecode", "TeenPatti"}};
}

// Follows a new player through the whole first sign-in: unknown phone, code, token, name and PIN.
// The steps build on each other, as the token from verify is needed for the name and the PIN.
TEST(ServerSignIn, NewPhoneRegistersVerifiesNamesAndSetsPin) {
  kit::Running s;
  auto& c = s.client();
  Reply lookup = c.Get("/api/v1/auth/getbyphone?phone=" + kPhone + "&deviceToken=device-1");
  EXPECT_EQ(lookup.error(), "Player not found");

  Reply reg = c.PostJson("/api/v1/auth/player/register", RegisterBody(kPhone));
  ASSERT_TRUE(reg.success()) << reg.body;
  EXPECT_FALSE(CarriesValue(reg.j, s.CodeFor(kPhone))) << "the code never travels in an API answer: " << reg.body;

  Reply ver = c.PostJson("/api/v1/auth/player/verify", VerifyBody(kPhone, s.CodeFor(kPhone)));
  ASSERT_TRUE(ver.success()) << ver.body;
  const std::string token = ver.j.at("token");
  const std::string playerId = ver.j.at("playerId");
  EXPECT_EQ(token.size(), 64u);

  // The about-you step sends the state caption under "picture".
  Reply name = c.PostForm("/api/v1/players/profile", {{"firstName", "Asha"}, {"picture", "Kerala"}}, token);
  ASSERT_TRUE(name.success()) << name.body;
  EXPECT_EQ(name.data()["firstName"], "Asha");
  EXPECT_EQ(name.data()["state"], "Kerala");

  ASSERT_TRUE(c.PostJson("/api/v1/players/pin", {{"pin", "4321"}}, token).success());
  Reply known = c.Get("/api/v1/auth/getbyphone?phone=" + kPhone + "&deviceToken=device-1");
  ASSERT_TRUE(known.success()) << known.body;
  // The lookup that was refused at the start now finds the player, under the id that verify
  // returned.
  EXPECT_EQ(known.data()["_id"], playerId);

  // The token is stored only as its digest.
  EXPECT_EQ(kit::QueryInt(s.dbFile(), "SELECT COUNT(*) FROM tokens WHERE digest = '" + token + "'"), 0);
  // The pattern is the prefix of an encoded Argon2id hash, so the PIN is not stored as typed. The
  // count is 1 because this database has one player.
  EXPECT_EQ(kit::QueryInt(s.dbFile(), "SELECT COUNT(*) FROM players WHERE pin_hash LIKE '$argon2id$%'"), 1);
}

// Signs in with the player id and PIN while the token is empty, as on a phone that no longer holds
// one. A single miss does no harm, and a run of misses locks the account for a time.
TEST(ServerSignIn, KnownPhoneSignsInWithPinAndWrongPinsLockOut) {
  kit::Running s;
  auto& c = s.client();
  const kit::Player p = s.SignUp(kPhone, "2468");

  Reply wrong = c.PostJson("/api/v1/players/checkpin", {{"pin", "1111"}, {"token", ""}, {"playerId", p.id}});
  EXPECT_FALSE(wrong.success());
  EXPECT_EQ(wrong.status, 200) << "a refusal the player must see comes with a success status";
  EXPECT_EQ(wrong.error(), "Invalid Pin");

  Reply right = c.PostJson("/api/v1/players/checkpin", {{"pin", "2468"}, {"token", ""}, {"playerId", p.id}});
  ASSERT_TRUE(right.success()) << right.body;
  EXPECT_EQ(right.j["playerId"], p.id);
  // The new token is tried on a protected page, to show that it works and is not just present.
  EXPECT_TRUE(c.Get("/api/v1/players/profile", right.j["token"]).success());

  // Five wrong PINs in a row lock the account for a while, even against the right PIN.
  for (int i = 0; i < 5; ++i) c.PostJson("/api/v1/players/checkpin", {{"pin", "0000"}, {"token", ""}, {"playerId", p.id}});
  // The right PIN is sent on purpose: a refusal now can come from the lock alone. The miss at the
  // start was followed by a success, so the five in a row are what caused it.
  Reply locked = c.PostJson("/api/v1/players/checkpin", {{"pin", "2468"}, {"token", ""}, {"playerId", p.id}});
  EXPECT_FALSE(locked.success());
  EXPECT_NE(locked.error().find("try again"), std::string::npos) << locked.body;
  // Sixteen minutes, in milliseconds. The test shows that the lock has ended by then, not the
  // exact moment.
  s.Advance(16 * 60 * 1000);
  EXPECT_TRUE(c.PostJson("/api/v1/players/checkpin", {{"pin", "2468"}, {"token", ""}, {"playerId", p.id}}).success());
}

TEST(ServerSignIn, CodesExpireAndAreAttemptLimited) {
  kit::Running s;
  auto& c = s.client();
  ASSERT_TRUE(c.PostJson("/api/v1/auth/player/register", RegisterBody(kPhone)).success());
  const std::string code = s.CodeFor(kPhone);
  // Picks a code that is sure to be wrong: "0000", or "1111" should the real one happen to be
  // "0000".
  const std::string wrongCode = code == "0000" ? "1111" : "0000";

  Reply bad = c.PostJson("/api/v1/auth/player/verify", VerifyBody(kPhone, wrongCode));
  EXPECT_EQ(bad.error(), "Invalid OTP");

  // 301 s is one second more than five minutes. One wrong try came before, and the error text
  // asserted below shows that the refusal is due to age and not to that try.
  s.Advance(301 * 1000);
  Reply expired = c.PostJson("/api/v1/auth/player/verify", VerifyBody(kPhone, code));
  EXPECT_FALSE(expired.success());
  EXPECT_NE(expired.error().find("expired"), std::string::npos) << expired.body;
  EXPECT_FALSE(c.PostJson("/api/v1/auth/player/verify", VerifyBody(kPhone, code)).success()) << "an expired code is gone";

  // A fresh code: five wrong tries use it up, then even the right one is refused.
  ASSERT_TRUE(c.PostJson("/api/v1/auth/player/register", RegisterBody(kPhone)).success());
  const std::string fresh = s.CodeFor(kPhone);
  const std::string miss = fresh == "0000" ? "1111" : "0000";
  for (int i = 0; i < 5; ++i) c.PostJson("/api/v1/auth/player/verify", VerifyBody(kPhone, miss));
  // The clock has not moved since this code was issued, so the refusal comes from the five misses
  // and not from expiry.
  EXPECT_FALSE(c.PostJson("/api/v1/auth/player/verify", VerifyBody(kPhone, fresh)).success());

  // Asking again at once is throttled.
  s.Advance(31 * 1000);
  // After 31 s a new request is accepted again. This one also starts the wait that makes the next,
  // immediate request fail.
  ASSERT_TRUE(c.PostJson("/api/v1/auth/player/register", RegisterBody(kPhone)).success());
  Reply again = c.PostJson("/api/v1/auth/player/register", RegisterBody(kPhone));
  EXPECT_FALSE(again.success());
}

TEST(ServerSignIn, BadNumbersAreRefused) {
  kit::Running s;
  // In turn: ten digits without the country code, 91 with nine digits instead of ten, letters
  // after 91, and nothing at all.
  for (const std::string phone : {"9876543210", "91987654321", "91abcdefghij", ""}) {
    Reply r = s.client().PostJson("/api/v1/auth/player/register", RegisterBody(phone));
    EXPECT_FALSE(r.success()) << phone;
    EXPECT_EQ(r.error(), "Invalid mobile number") << phone;
  }
}

// Signs in twice with the one accepted pair of email and token, then spoils one half of the pair
// at a time.
TEST(ServerSignIn, GooglePathAcceptsOnlyTheDesktopTestTokenInSandbox) {
  kit::Running s;
  auto& c = s.client();
  json body = {{"email", "tester@vantrelo.test"}, {"deviceToken", "desk"}, {"countryCode", "91"},
               {"firebaseToken", "desktop-test-firebase-token"}, {"firstName", "Tess"}, {"picture", "https://pics/t.png"},
               {"stateCode", ""}, {"stateName", ""}, {"latitude", ""}, {"longitude", ""}};
  Reply first = c.PostJson("/api/v1/auth/player/registeremail", body);
  ASSERT_TRUE(first.success()) << first.body;
  Reply second = c.PostJson("/api/v1/auth/player/registeremail", body);
  ASSERT_TRUE(second.success());
  EXPECT_EQ(first.j["playerId"], second.j["playerId"]) << "the same account signs in again";

  body["firebaseToken"] = "forged";
  EXPECT_FALSE(c.PostJson("/api/v1/auth/player/registeremail", body).success());
  // The good token is put back before the email changes, so this refusal has the email as its one
  // cause.
  body["firebaseToken"] = "desktop-test-firebase-token";
  body["email"] = "someone.else@example.com";
  EXPECT_FALSE(c.PostJson("/api/v1/auth/player/registeremail", body).success());
}

// Runs the server without its sandbox mode. Registration fails instead of claiming that a code was
// sent, and the endpoint that hands out codes answers 404.
TEST(ServerSignIn, OutsideSandboxNoCodeIsDeliveredAndNoDevEndpointExists) {
  kit::Running s(/*sandbox=*/false);
  Reply reg = s.client().PostJson("/api/v1/auth/player/register", RegisterBody(kPhone));
  EXPECT_FALSE(reg.success());
  EXPECT_EQ(s.client().Get("/dev/otp?phone=" + kPhone).status, 404);
  // These two fields are enough to sign in on a sandbox server, as the profile phone test does, so
  // the refusal here is due to the mode and not to a short body.
  json google = {{"email", "tester@vantrelo.test"}, {"firebaseToken", "desktop-test-firebase-token"}};
  EXPECT_FALSE(s.client().PostJson("/api/v1/auth/player/registeremail", google).success());
}

TEST(ServerProfile, ReadAndSaveTheRecord) {
  kit::Running s;
  auto& c = s.client();
  const kit::Player p = s.SignUp(kPhone);
  Reply profile = c.Get("/api/v1/players/profile", p.token);
  ASSERT_TRUE(profile.success()) << profile.body;
  const json& d = profile.data();
  // The money fields must be JSON numbers; the same amounts as text would fail here.
  for (const char* key : {"balance", "deposit", "winings", "bonus"}) EXPECT_TRUE(d[key].is_number()) << key;
  EXPECT_EQ(d["balance"], 550) << "sandbox start money: 500 deposit and 50 bonus";
  EXPECT_EQ(d["phone"], kPhone);
  EXPECT_EQ(d["membership"], "free");
  EXPECT_EQ(d["kycStatus"], "notverified");
  EXPECT_EQ(d["_id"], p.id);
  EXPECT_FALSE(d["refer_code"].get<std::string>().empty());

  // The form also carries a different phone number. The save succeeds but leaves the phone as it
  // was, which the second reading confirms. The birth date is a real leap day, since 2004 is a
  // leap year.
  Reply saved = c.PostForm("/api/v1/players/profile",
                           {{"firstName", "Ravi"}, {"lastName", "Kumar"}, {"gender", "male"}, {"email", "ravi@example.in"},
                            {"state", "Goa"}, {"dob", "29-02-2004"}, {"country", "91"}, {"phone", "910000000000"}},
                           p.token);
  ASSERT_TRUE(saved.success()) << saved.body;
  Reply again = c.Get("/api/v1/players/profile", p.token);
  EXPECT_EQ(again.data()["lastName"], "Kumar");
  EXPECT_EQ(again.data()["dob"], "29-02-2004");
  EXPECT_EQ(again.data()["phone"], kPhone) << "the phone changes only through a verified code";

  struct Bad { const char* field; const char* value; };
  // Each value breaks one rule: 2023 has no 29 February, April has 30 days, day and month need two
  // digits, the email has no @, a PAN starts with five letters and not four, and an Aadhaar number
  // has twelve digits.
  for (const Bad& b : {Bad{"dob", "29-02-2023"}, Bad{"dob", "31-04-2000"}, Bad{"dob", "1-1-2000"}, Bad{"email", "not-an-email"},
                       Bad{"panNumber", "ABCD12345E"}, Bad{"aadharNumber", "12345"}}) {
    // A valid new first name goes with each bad field, so a save that wrote part of the form would
    // show up in the last check.
    Reply r = c.PostForm("/api/v1/players/profile", {{"firstName", "Changed"}, {b.field, b.value}}, p.token);
    EXPECT_FALSE(r.success()) << b.field << "=" << b.value;
  }
  EXPECT_EQ(c.Get("/api/v1/players/profile", p.token).data()["firstName"], "Ravi") << "a refused save writes nothing";
}

// Starts from an account made by email, with no phone in its request, and adds the phone by a code
// sent to it.
TEST(ServerProfile, PhoneVerificationOnTheProfilePage) {
  kit::Running s;
  auto& c = s.client();
  json body = {{"email", "tester@vantrelo.test"}, {"firebaseToken", "desktop-test-firebase-token"}};
  Reply g = c.PostJson("/api/v1/auth/player/registeremail", body);
  ASSERT_TRUE(g.success()) << g.body;
  const std::string token = g.j["token"];
  ASSERT_TRUE(c.PostForm("/api/v1/players/sendotp", {{"phone", kPhone}}, token).success());
  // The form post needs the token of the account that gets the phone. Without it the answer is
  // 401, and the code stays usable: the next request succeeds and no new code was asked for.
  Reply noBearer = c.PostForm("/api/v1/auth/player/verify", {{"phone", kPhone}, {"code", s.CodeFor(kPhone)}});
  EXPECT_EQ(noBearer.status, 401);
  Reply ok = c.PostForm("/api/v1/auth/player/verify", {{"phone", kPhone}, {"code", s.CodeFor(kPhone)}}, token);
  ASSERT_TRUE(ok.success()) << ok.body;
  EXPECT_EQ(c.Get("/api/v1/players/profile", token).data()["phone"], kPhone);
}

TEST(ServerStatus, MaintenanceVersionsAndPages) {
  kit::Running s;
  auto& c = s.client();
  // Asked without a token, before any player exists, so the answer cannot depend on being signed
  // in.
  Reply m = c.Get("/api/v1/auth/maintanance");
  ASSERT_TRUE(m.success());
  EXPECT_TRUE(m.data()["bot_profile"].is_array());
  EXPECT_EQ(m.data()["minwithdraw"], 10);
  EXPECT_TRUE(m.data()["adminCommision"].is_number());
  const kit::Player p = s.SignUp(kPhone);
  Reply v = c.Get("/api/v1/players/versionlist", p.token);
  ASSERT_TRUE(v.success()) << v.body;
  // The expected version is taken from the build itself, so the test need not change with a
  // release.
  EXPECT_EQ(v.data()[0]["versionControle"], server::BuildVersion()) << "a local run publishes its own build";
  EXPECT_FALSE(v.data()[0]["appLink"].get<std::string>().empty());
  Reply page = c.Get("/api/v1/players/page", p.token);
  EXPECT_TRUE(page.data().contains("terms"));
  EXPECT_TRUE(page.data().contains("policy"));
}

}  // namespace
