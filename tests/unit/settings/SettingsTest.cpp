// Deployment settings: shipped defaults, precedence of file, environment and flags, bad input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/settings/Settings.h"
#include "testsupport/TempDir.h"

namespace fs = std::filesystem;
using engine::Settings;
using engine::SettingsSources;

namespace {

using testsupport::TempDir;

// Checks how Settings merges its sources into one value per key and reports which source won. A
// default-constructed Settings holds the shipped values; Settings::Load then applies the file, the
// environment and the overrides, each beating the one before. Input that cannot be used adds an
// entry to Problems() and leaves the earlier value standing, while the remaining input still
// applies. The first test needs an environment variable that names the assets directory.
TEST(Settings, DefaultsAreTheShippedFileAndPointAtTheLocalService) {
  const char* assets = std::getenv("VANTRELO_ASSETS");
  ASSERT_NE(assets, nullptr);
  std::ifstream in(fs::path(assets) / "settings" / "default.json");
  const auto shipped = nlohmann::json::parse(in);

  Settings settings;
  EXPECT_TRUE(settings.Problems().empty());
  // Equal counts, together with the loop over the shipped keys, show that both sides hold the same
  // keys; the loop alone would miss an extra built-in one.
  ASSERT_EQ(settings.Keys().size(), shipped.size());
  for (const auto& [key, value] : shipped.items()) {
    // Get returns plain text, so a string is compared without its JSON quotes and other values by
    // their JSON form, such as false.
    EXPECT_EQ(settings.Get(key), value.is_string() ? value.get<std::string>() : value.dump()) << key;
    EXPECT_EQ(settings.SourceOf(key), "default");
  }
  EXPECT_EQ(settings.BackendUrl(), "http://127.0.0.1:8080");
  EXPECT_EQ(settings.RealtimeUrl(), "http://127.0.0.1:8080");
  EXPECT_EQ(settings.ProfilePictureBase(), "http://127.0.0.1:8080/assets/img/profile-picture/");
  // The fallback is the opposite of the shipped value, so false can only come from the setting
  // itself.
  EXPECT_FALSE(settings.GetBool("testMode", true));
  EXPECT_EQ(settings.Get("noSuchKey"), "");
}

TEST(Settings, LaterSourcesWin) {
  TempDir dir;
  const fs::path file = dir.Write("s.json", R"({"backendUrl":"http://file:1/","assetHost":"http://file-assets",
      "termsUrl":"http://file/terms","testMode":true})");
  struct Case {
    const char* what;
    engine::SettingPairs environment;
    engine::SettingPairs overrides;
    const char* backend;
    // What SourceOf must return; nullptr stands for the path of the settings file, which is known
    // only at run time.
    const char* source;
  };
  const Case cases[] = {
      {"file only", {}, {}, "http://file:1", nullptr},
      {"environment over file", {{"VANTRELO_BACKEND_URL", "http://env:2"}}, {}, "http://env:2", "VANTRELO_BACKEND_URL"},
      {"general form", {{"VANTRELO_SETTING_BACKEND_URL", "http://gen:3"}}, {}, "http://gen:3", "VANTRELO_SETTING_BACKEND_URL"},
      {"flag over environment", {{"VANTRELO_BACKEND_URL", "http://env:2"}}, {{"backendUrl", "http://flag:4"}},
       "http://flag:4", "override"},
  };
  for (const auto& c : cases) {
    Settings s = Settings::Load(SettingsSources{file, c.environment, c.overrides});
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(s.Problems().empty()) << c.what << ": " << s.Problems().front();
    EXPECT_EQ(s.BackendUrl(), c.backend) << c.what;
    EXPECT_EQ(s.SourceOf("backendUrl"), c.source ? std::string(c.source) : file.string()) << c.what;
    // No row's environment or flags touch this key, so the file's value must survive: sources
    // merge key by key.
    EXPECT_EQ(s.AssetHost(), "http://file-assets") << c.what;
    EXPECT_EQ(s.Get("realtimeUrl"), "http://127.0.0.1:8080") << c.what;  // untouched key keeps its default
    EXPECT_TRUE(s.GetBool("testMode")) << c.what;
  }
}

TEST(Settings, EnvironmentFormsAndSwitches) {
  // The part after VANTRELO_SETTING_ may be the key itself, the key in capitals, or capitals with
  // underscores between words. PATH and VANTRELO_PROFILE name no setting and must pass without a
  // problem. The switch accepts 1 as true.
  Settings s = Settings::Load(SettingsSources{{},
                                              {{"PATH", "/bin"},
                                               {"VANTRELO_REALTIME_URL", "http://rt:9"},
                                               {"VANTRELO_SETTING_assetHost", "http://a"},
                                               {"VANTRELO_SETTING_FILESTOREBASE", "http://f/"},
                                               {"VANTRELO_SETTING_TEST_MODE", "1"},
                                               {"VANTRELO_PROFILE", "alice"}},
                                              {}});
  EXPECT_TRUE(s.Problems().empty());
  EXPECT_EQ(s.RealtimeUrl(), "http://rt:9");
  EXPECT_EQ(s.AssetHost(), "http://a");
  EXPECT_EQ(s.FileStoreBase(), "http://f");
  EXPECT_TRUE(s.GetBool("testMode"));

  Settings bad = Settings::Load(SettingsSources{
      {}, {{"VANTRELO_SETTING_TEST_MODE", "yes"}, {"VANTRELO_SETTING_NO_SUCH", "x"}}, {{"nope", "1"}}});
  // The refused "yes" leaves the default false in place, so the fallback true is not used.
  EXPECT_FALSE(bad.GetBool("testMode", true));
  // Problems keep the order of the input, environment first and overrides last, which the indexed
  // checks below rely on.
  ASSERT_EQ(bad.Problems().size(), 3u);
  EXPECT_NE(bad.Problems()[0].find("true or false"), std::string::npos) << bad.Problems()[0];
  EXPECT_NE(bad.Problems()[1].find("VANTRELO_SETTING_NO_SUCH"), std::string::npos);
  EXPECT_NE(bad.Problems()[2].find("nope"), std::string::npos);
}

TEST(Settings, UnusableFileGivesAClearErrorAndKeepsTheDefaults) {
  TempDir dir;
  struct Case {
    const char* name;
    const char* text;  // nullptr: the file does not exist
    const char* says;
  };
  // The array is valid JSON of the wrong shape, and an empty file differs from a missing one, so
  // each gets its own wording.
  const Case cases[] = {
      {"garbage.json", "backendUrl = http://x", "not valid JSON"},
      {"truncated.json", R"({"backendUrl":"http://x")", "not valid JSON"},
      {"array.json", R"(["http://x"])", "one JSON object"},
      {"empty.json", "", "not valid JSON"},
      {"missing.json", nullptr, "cannot be read"},
  };
  for (const auto& c : cases) {
    const fs::path file = c.text ? dir.Write(c.name, c.text) : fs::path("/nonexistent") / c.name;
    Settings s = Settings::Load(SettingsSources{file, {}, {}});
    // This must stop the test on failure, because the next lines read element 0.
    ASSERT_EQ(s.Problems().size(), 1u) << c.name;
    EXPECT_NE(s.Problems()[0].find(file.string()), std::string::npos) << s.Problems()[0];
    EXPECT_NE(s.Problems()[0].find(c.says), std::string::npos) << s.Problems()[0];
    EXPECT_EQ(s.BackendUrl(), "http://127.0.0.1:8080") << c.name;
    EXPECT_EQ(s.SourceOf("backendUrl"), "default") << c.name;
  }
}

TEST(Settings, BadMembersAreRefusedOneByOne) {
  TempDir dir;
  // Three members are bad in different ways: a number for text, text for a switch, and an unknown
  // key. In the file a switch has to be a JSON boolean.
  const fs::path file = dir.Write("s.json", R"({"backendUrl":42,"testMode":"yes","realtimeUrl":"http://rt","typo":"x"})");
  Settings s = Settings::Load(SettingsSources{file, {}, {}});
  EXPECT_EQ(s.BackendUrl(), "http://127.0.0.1:8080");
  EXPECT_FALSE(s.GetBool("testMode", true));
  EXPECT_EQ(s.RealtimeUrl(), "http://rt");  // the good member still applies
  ASSERT_EQ(s.Problems().size(), 3u);
  // Joining the entries lets the check find each message without depending on their order.
  std::string all;
  for (const auto& p : s.Problems()) all += p + "\n";
  for (const char* word : {"\"backendUrl\" must be text", "\"testMode\" must be true or false", "\"typo\""}) {
    EXPECT_NE(all.find(word), std::string::npos) << all;
  }
}

}  // namespace
