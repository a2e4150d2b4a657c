// Each interface language gets a font that has its letters.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "render/Fonts.h"

namespace {

using render::Script;

TEST(Fonts, ScriptOfTheText) {
  struct Case {
    const char* text;
    Script script;
  };
  const Case cases[] = {
      {"Play Now", Script::Latin},
      {"\xE2\x82\xB9 10", Script::Latin},                                    // rupee sign
      {"\xE0\xA4\x96\xE0\xA5\x87\xE0\xA4\xB2\xE0\xA5\x87\xE0\xA4\x82", Script::Devanagari},  // "khelen"
      {"\xE2\x82\xB9 10 \xE0\xA4\x9C\xE0\xA5\x80\xE0\xA4\xA4", Script::Devanagari},          // mixed, Hindi word last
      {"\xE0\xA6\x96\xE0\xA7\x87\xE0\xA6\xB2\xE0\xA7\x81\xE0\xA6\xA8", Script::Bengali},
      {"", Script::Latin},
      {"\xE0\xA4", Script::Latin},  // cut short: no crash, no guess
  };
  for (const auto& c : cases) EXPECT_EQ(render::DetectScript(c.text), c.script) << c.text;
}

TEST(Fonts, MixedTextsSplitIntoRunsOfOneFont) {
  struct Case {
    const char* text;
    std::vector<std::pair<std::string, Script>> runs;
  };
  const Case cases[] = {
      {"Play Now", {{"Play Now", Script::Latin}}},
      {"UPI से भुगतान", {{"UPI ", Script::Latin}, {"से भुगतान", Script::Devanagari}}},
      // Leading signs and digits go with the first letters; the danda stays in its sentence.
      {"₹ 10 জিতুন। OK", {{"₹ 10 জিতুন। ", Script::Bengali}, {"OK", Script::Latin}}},
      {"VXT-তে যান", {{"VXT-", Script::Latin}, {"তে যান", Script::Bengali}}},
      // A joiner belongs to the cluster it joins.
      {"র‍্যা", {{"র‍্যা", Script::Bengali}}},
      {"12:30", {{"12:30", Script::Latin}}},
      {"", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<std::string, Script>> got;
    for (const auto& r : render::SplitScriptRuns(c.text)) got.emplace_back(r.text, r.script);
    EXPECT_EQ(got, c.runs) << c.text;
  }
}

TEST(Fonts, FilesOfTheDebianPackagesExist) {
  for (Script s : {Script::Latin, Script::Devanagari, Script::Bengali})
    for (bool bold : {false, true}) EXPECT_TRUE(std::filesystem::exists(render::FontFile(s, bold))) << render::FontFile(s, bold);
}

}  // namespace
