// The profile answer mapped into the player record: full and save mappings.
#include <gtest/gtest.h>

#include "core/RecordMapping.h"

namespace {
using nlohmann::json;

// The sample mixes numbers and text on purpose, since the record keeps text for both. The value of
// dob carries quote marks of its own, and the last two members must not reach the record.
json FullAnswerData() {
  return json::parse(R"({
    "balance": 150.5, "deposit": 100, "winings": 40.5, "bonus": 10,
    "kycStatus": "verified", "wonCount": 3, "joinCount": "7", "_id": "p1",
    "phone": "919876543210", "aadharNumber": "123412341234", "refer_code": "RC1",
    "email": "a@b.in", "firstName": "Asha", "lastName": "K", "gender": "female",
    "state": "Kerala", "picture": "https://x/y.png", "dob": "\"01-02-1999\"",
    "panNumber": "ABCDE1234F", "membership": "vip",
    "membership_expire": "2030-01-01T00:00:00.000Z", "membership_type": "gold",
    "refer_count": 2, "refrer_level": "1", "refrer_amount_total": 12.25,
    "refer_lvl1_count": 2, "refer_vip_count": 0, "refer_deposit_count": 1,
    "country": "ignored by the full mapping", "role": "ignored"
  })");
}

TEST(RecordMapping, FullMappingCopiesEveryMember) {
  core::PlayerData r;
  r.role = "kept";
  r.country = "India";
  // The avatar comes from the last argument and not from the answer, which has no such member.
  core::ApplyFullMapping(r, FullAnswerData(), 4);
  EXPECT_EQ(r.balance, "150.5");
  EXPECT_EQ(r.deposit, "100");
  EXPECT_EQ(r.winings, "40.5");
  EXPECT_EQ(r.bonus, "10");
  EXPECT_EQ(r.kycStatus, "verified");
  EXPECT_EQ(r.wonCount, "3");
  EXPECT_EQ(r.joinCount, "7");
  EXPECT_EQ(r._id, "p1");
  EXPECT_EQ(r.phone, "919876543210");
  EXPECT_EQ(r.aadharNumber, "123412341234");
  EXPECT_EQ(r.refer_code, "RC1");
  EXPECT_EQ(r.email, "a@b.in");
  EXPECT_EQ(r.firstName, "Asha");
  EXPECT_EQ(r.lastName, "K");
  EXPECT_EQ(r.gender, "female");
  EXPECT_EQ(r.state, "Kerala");
  EXPECT_EQ(r.picture, "https://x/y.png");
  // The quote marks inside the value are gone: the answer held "01-02-1999" with the marks as part
  // of the text.
  EXPECT_EQ(r.dob, "01-02-1999");
  EXPECT_EQ(r.panNumber, "ABCDE1234F");
  EXPECT_EQ(r.membership, "vip");
  EXPECT_EQ(r.membership_expire, "2030-01-01T00:00:00.000Z");
  EXPECT_EQ(r.membership_type, "gold");
  EXPECT_EQ(r.avatar, 4);
  EXPECT_EQ(r.refer_count, "2");
  EXPECT_EQ(r.refrer_level, "1");
  EXPECT_EQ(r.refrer_amount_total, "12.25");
  EXPECT_EQ(r.refer_lvl1_count, "2");
  EXPECT_EQ(r.refer_vip_count, "0");
  EXPECT_EQ(r.refer_deposit_count, "1");
  // Fields the full mapping does not fill keep their values.
  EXPECT_EQ(r.role, "kept");
  EXPECT_EQ(r.country, "India");
}

TEST(RecordMapping, FullMappingDobAndMissingMembers) {
  // A missing, empty or null dob becomes "none", unlike the other members, which become empty
  // text. Quote marks are removed wherever they stand, so "12-"05-1990" in quotes ends as
  // 12-05-1990.
  struct Case {
    json data;
    const char* dob;
  } cases[] = {
      {json::object(), "none"},
      {{{"dob", ""}}, "none"},
      {{{"dob", nullptr}}, "none"},
      {{{"dob", "12-05-1990"}}, "12-05-1990"},
      {{{"dob", "\"12-\"05-1990\""}}, "12-05-1990"},
  };
  for (const auto& c : cases) {
    core::PlayerData r;
    // Old values are set first to show that the full mapping overwrites them even when the answer
    // lacks the member.
    r.firstName = "old";
    r.balance = "99";
    core::ApplyFullMapping(r, c.data, 0);
    EXPECT_EQ(r.dob, c.dob) << c.data.dump();
    // A missing member gives empty text.
    EXPECT_EQ(r.firstName, "") << c.data.dump();
    EXPECT_EQ(r.balance, "") << c.data.dump();
  }
}

TEST(RecordMapping, NonObjectDataChangesNothing) {
  // Data that is no object stops both mappings before they touch anything, the avatar included: it
  // stays 2 although 5 is passed.
  for (const json& data : {json(nullptr), json::array({1, 2}), json("text"), json(3)}) {
    core::PlayerData r;
    r.firstName = "Asha";
    r.avatar = 2;
    core::ApplyFullMapping(r, data, 5);
    core::ApplySaveMapping(r, data, 5);
    EXPECT_EQ(r.firstName, "Asha");
    EXPECT_EQ(r.avatar, 2);
  }
}

TEST(RecordMapping, SaveMappingTakesOnlyTheSavedFields) {
  core::PlayerData r;
  // These three fields get different values in the answer below, so keeping them proves that the
  // save mapping passes them over.
  r.balance = "100";
  r.phone = "919876543210";
  r.membership = "vip";
  auto data = json::parse(R"({
    "email": "n@b.in", "firstName": "Ravi", "lastName": "S", "gender": "male",
    "panNumber": "P", "state": "Goa", "aadharNumber": "A", "country": "India",
    "dob": "03-04-2001", "balance": 1, "phone": "910000000000", "membership": "free"
  })");
  core::ApplySaveMapping(r, data, 7);
  EXPECT_EQ(r.email, "n@b.in");
  EXPECT_EQ(r.firstName, "Ravi");
  EXPECT_EQ(r.lastName, "S");
  EXPECT_EQ(r.gender, "male");
  EXPECT_EQ(r.panNumber, "P");
  EXPECT_EQ(r.state, "Goa");
  EXPECT_EQ(r.aadharNumber, "A");
  EXPECT_EQ(r.country, "India");
  EXPECT_EQ(r.dob, "03-04-2001");
  EXPECT_EQ(r.avatar, 7);
  EXPECT_EQ(r.balance, "100");
  EXPECT_EQ(r.phone, "919876543210");
  EXPECT_EQ(r.membership, "vip");

  // A refused save ({"success":false,"data":{}}) leaves the record as it was.
  core::ApplySaveMapping(r, json::object(), 8);
  EXPECT_EQ(r.firstName, "Ravi");
  EXPECT_EQ(r.email, "n@b.in");
  EXPECT_EQ(r.avatar, 8);
}

// Text loses its JSON quotes, null becomes empty, and an array is written as JSON. A whole number
// held as a fraction drops its decimals, so 100.0 reads "100", while 0.1 stays "0.1" without
// rounding noise.
TEST(RecordMapping, ValueTextOfEachJsonType) {
  EXPECT_EQ(core::ValueText(json("x y")), "x y");
  EXPECT_EQ(core::ValueText(json(10)), "10");
  EXPECT_EQ(core::ValueText(json(-3)), "-3");
  EXPECT_EQ(core::ValueText(json(12.5)), "12.5");
  EXPECT_EQ(core::ValueText(json(100.0)), "100");
  EXPECT_EQ(core::ValueText(json(0.1)), "0.1");
  EXPECT_EQ(core::ValueText(json(true)), "true");
  EXPECT_EQ(core::ValueText(json(nullptr)), "");
  EXPECT_EQ(core::ValueText(json::array({1})), "[1]");
}

}  // namespace
