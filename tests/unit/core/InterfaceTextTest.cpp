// Translated interface texts: the chosen language, English when it has none, the key when the
// text is missing; the build's own texts in all three languages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include <unistd.h>

#include "core/DataManager.h"
#include "core/InterfaceText.h"
#include "engine/runtime/App.h"
#include "engine/store/MemoryPreferenceStore.h"
#include "engine/ui/Layout.h"

namespace {

// Checks both ways of asking for an interface text. The form with a file and a language runs
// against a small table written to a temporary file and falls back from the chosen language to
// English and then to the key. The form with only a key uses the build's own table and the
// language in the preferences, which it reaches through a live DataManager.
TEST(InterfaceText, ChosenLanguageThenEnglishThenTheKey) {
  const auto file = std::filesystem::temp_directory_path() / ("vantrelo-texts-" + std::to_string(::getpid()) + ".json");
  std::ofstream(file) << R"({"hello": {"English": "Hello", "Hindi": "नमस्ते"}, "odd": ["not", "an", "object"]})";
  struct Case {
    const char* key;
    const char* language;
    const char* shown;
  } cases[] = {{"hello", "Hindi", "नमस्ते"}, {"hello", "English", "Hello"}, {"hello", "Bengali", "Hello"},
               {"missing", "Hindi", "missing"}, {"odd", "English", "odd"}};
  for (const Case& c : cases) EXPECT_EQ(core::InterfaceText(file, c.key, c.language), c.shown) << c.key << c.language;
  // A table file that does not exist is treated like a missing text: the key comes back.
  EXPECT_EQ(core::InterfaceText(file.string() + ".absent", "hello", "Hindi"), "hello");
  std::filesystem::remove(file);
}

TEST(InterfaceText, BuildTextsFollowThePlayersLanguage) {
  engine::ManualClock clock;
  engine::App app(clock);
  engine::MemoryPreferenceStore prefs;
  core::DataManagerDef def;
  def.prefs = &prefs;
  app.CreateObject("DataManager")->AddComponent<core::DataManager>(def);
  for (const char* key : {"computer_opponent", "computer_players_join"}) {
    SCOPED_TRACE(key);
    std::set<std::string> seen;
    for (const char* language : {"English", "Hindi", "Bengali"}) {
      // Written straight to the store between calls, so the language has to be read again on each
      // lookup.
      prefs.SetString("SelectedLanguage", language);
      const std::string text = core::InterfaceText(key);
      EXPECT_NE(text, key) << language;
      seen.insert(text);
    }
    // A language that fell back to English would repeat its text and leave fewer than three in the
    // set.
    EXPECT_EQ(seen.size(), 3u) << "each language has its own text";
  }
  prefs.SetString("SelectedLanguage", "English");
  EXPECT_EQ(core::InterfaceText("computer_opponent"), "Computer");
}

}  // namespace
