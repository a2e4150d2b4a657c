// Reading the maintenance answer and the version list, and the version comparison.
#include <gtest/gtest.h>

#include "backend/ServiceStatus.h"

namespace backend {
namespace {

using nlohmann::json;

// Runs literal JSON answers through ReadMaintenance and ReadVersionList and compares the structs
// that come back, then checks VersionUpdateDue on pairs of version texts. Every test is a table of
// cases walked by one loop, with no scene, clock or network. The rule behind the tables is that a
// missing or mistyped member falls back to its own default and does not spoil the members beside
// it.
TEST(Maintenance, SettingsFromTheAnswer) {
  struct Case {
    const char* name;
    const char* answer;
    std::vector<std::string> bots;
    // 10 and 0 are the defaults expected when the answer holds no usable number. The numbers in
    // the table are exact in binary, so the floats can be compared with plain equality.
    float minimum, admin;
  } cases[] = {
      {"a full answer", R"({"success":true,"data":{"bot_profile":["a.png","b.png"],"minwithdraw":50,"adminCommision":12.5}})",
       {"a.png", "b.png"}, 50, 12.5f},
      // Refused: the defaults, but the pictures are still taken.
      {"success false", R"({"success":false,"data":{"bot_profile":["a.png"],"minwithdraw":50,"adminCommision":7}})",
       {"a.png"}, 10, 0},
      {"success as text", R"({"success":"true","data":{"minwithdraw":50}})", {}, 10, 0},
      {"no data", R"({"success":true})", {}, 10, 0},
      {"data not an object", R"({"success":true,"data":[1,2]})", {}, 10, 0},
      {"members missing", R"({"success":true,"data":{"bot_profile":[]}})", {}, 10, 0},
      {"numbers as text", R"({"success":true,"data":{"minwithdraw":"75","adminCommision":"5"}})", {}, 75, 5},
      {"wrong types", R"({"success":true,"data":{"minwithdraw":true,"adminCommision":"ten","bot_profile":"x.png"}})",
       {}, 10, 0},
      // Every element is written as text and loses its double quotes.
      {"odd elements", R"({"success":true,"data":{"bot_profile":["\"q\".png",7,{"k":"v"}]}})",
       {"q.png", "7", "{k:v}"}, 10, 0},
      {"not an object", R"([1])", {}, 10, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // json::parse throws on malformed text, so each answer must be valid JSON; the cases vary its
    // shape, not its syntax.
    const MaintenanceSettings s = ReadMaintenance(json::parse(c.answer));
    EXPECT_EQ(s.botProfiles, c.bots);
    EXPECT_EQ(s.minimumWithdrawAmount, c.minimum);
    EXPECT_EQ(s.adminPercentage, c.admin);
  }
}

TEST(VersionList, FirstEntry) {
  struct Case {
    const char* answer;
    // Tells only that the list had a first entry: one with just an appLink is found with an empty
    // version.
    bool found;
    const char* version;
    const char* link;
  } cases[] = {
      {R"({"success":true,"data":[{"versionControle":"1.2.0","appLink":"https://x.test/app"},{"versionControle":"9"}]})",
       true, "1.2.0", "https://x.test/app"},
      {R"({"success":true,"data":[]})", false, "", ""},
      {R"({"success":true,"data":{"versionControle":"1.2.0"}})", false, "", ""},
      {R"({"success":true})", false, "", ""},
      {R"({"success":true,"data":[{"appLink":"l"}]})", true, "", "l"},
      {R"({"success":true,"data":[{"versionControle":3}]})", true, "3", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    const PublishedVersion v = ReadVersionList(json::parse(c.answer));
    EXPECT_EQ(v.found, c.found);
    EXPECT_EQ(v.version, c.version);
    EXPECT_EQ(v.link, c.link);
  }
}

TEST(VersionComparison, OnlyInequalityCounts) {
  struct Case {
    const char* published;
    const char* installed;
    bool due;
  } cases[] = {
      {"0.1.0", "0.1.0", false},
      {"0.2.0", "0.1.0", true},
      {"0.0.9", "0.1.0", true},  // older still prompts
      {"0.1", "0.1.0", true},    // plain text, no version arithmetic
      {"", "0.1.0", false},      // nothing published
      {"0.2.0", "", false},      // installed version unknown
  };
  // An empty text on either side means no prompt; otherwise any difference prompts, so "0.1"
  // against "0.1.0" is due.
  for (const auto& c : cases) EXPECT_EQ(VersionUpdateDue(c.published, c.installed), c.due) << c.published << " vs " << c.installed;
}

}  // namespace
}  // namespace backend
