// The interface language: the choice and its refusals, texts that follow it, and the build's
// table covering every text the layouts show, in all three languages and scripts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <cctype>
#include <functional>
#include <regex>
#include <set>

#include <unistd.h>

#include "core/CoreObjects.h"
#include "core/LocalizationManager.h"
#include "core/LocalizedText.h"
#include "engine/log/DebugLog.h"
#include "engine/runtime/App.h"
#include "engine/store/MemoryPreferenceStore.h"
#include "engine/store/SqlitePreferenceStore.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"

namespace {

// Tests the interface language from the choice down to the words on screen. A LocalizationManager
// holds a TextTable and the stored choice, and notifies listeners when the choice changes;
// LocalizeTexts and SetLocalizedText tie a layout's texts to it. The Language fixture uses the
// small table below, while the LanguageTable tests read the shipped table and layouts and fail
// when a translation, its script or a figure slot is missing. FillIn, which puts figures into
// those slots, is tested on its own.
const char* kTable = R"({
  "Play": {"English": "Play", "Hindi": "खेलें", "Bengali": "খেলুন"},
  "Name": {"English": "Your name", "Hindi": "आपका नाम"},
  "odd": ["not", "an", "object"]
})";

// Whether the UTF-8 text holds a code point in [lo, hi] other than the danda both scripts share.
bool HasScript(const std::string& s, char32_t lo, char32_t hi) {
  for (std::size_t i = 0; i < s.size();) {
    // Unsigned, because where char is signed a lead byte such as 0xE0 would be negative and pass
    // for ASCII.
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length of the sequence; the text is taken to be valid UTF-8.
    const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // Drops the length bits of the lead byte; the loop below then adds six bits for each following
    // byte. E0 A4 96 has n = 3 and starts at 0, becomes 0x24 and then 0x916, which lies in the
    // Devanagari range.
    char32_t cp = n == 1 ? c : c & (0xFF >> (n + 1));
    for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
    // U+0964 and U+0965 lie in the Devanagari block, so a Bengali sentence ending in a danda would
    // otherwise count as holding Hindi.
    if (cp >= lo && cp <= hi && cp != 0x0964 && cp != 0x0965) return true;
    i += n;
  }
  return false;
}

// The path must exist and carry a Text component; neither step is checked for null.
std::string TextAt(engine::GameObject* root, const char* path) {
  return root->Find(path)->GetComponent<engine::ui::Text>()->text;
}

// The clock is declared before the app because the app is built from it.
struct Language : ::testing::Test {
  engine::ManualClock clock;
  engine::App app{clock};
  engine::MemoryPreferenceStore prefs;
  // The manager restores the stored language when it is created, so a test that wants one must
  // fill prefs before calling this.
  core::LocalizationManager* Make() {
    core::LocalizationManagerDef def;
    def.prefs = &prefs;
    def.table = core::TextTable::Parse(kTable);
    return app.CreateObject("LocalizationManager")->AddComponent<core::LocalizationManager>(std::move(def));
  }
};

TEST_F(Language, TableLooksUpByKeyAndByItsEnglishText) {
  core::LocalizationManager* m = Make();
  struct Case {
    const char* language;
    const char* key;
    const char* shown;
  } cases[] = {{"Hindi", "Play", "खेलें"},       {"Bengali", "Play", "খেলুন"}, {"Bengali", "Name", "Your name"},
               {"Hindi", "Name", "आपका नाम"}, {"Hindi", "missing", "missing"}, {"Hindi", "odd", "odd"}};
  for (const Case& c : cases) {
    m->SetLanguage(c.language);
    EXPECT_EQ(m->Text(c.key), c.shown) << c.language << " " << c.key;
  }
  ASSERT_NE(m->table().FindByEnglish("Your name"), nullptr);
  m->SetLanguage("Bengali");
  // GetLocalizedString does not fall back to English, whereas Text gave "Your name" for the same
  // entry and language above.
  EXPECT_EQ(m->GetLocalizedString(*m->table().FindByEnglish("Your name")), "") << "it has no Bengali";
  EXPECT_EQ(m->table().FindByEnglish("Name"), nullptr) << "a key is not an English text";
  // A table that cannot be parsed becomes an empty one and does not throw.
  EXPECT_TRUE(core::TextTable::Parse("[1,2").entries().empty());
}

TEST_F(Language, ALanguageOutsideTheListIsRefusedWithAWarning) {
  core::LocalizationManager* m = Make();
  m->SetLanguage("Hindi");
  int notified = 0;
  auto id = m->OnLanguageChanged.AddListener([&] { ++notified; });
  // Remembers the log position, so only lines written from here on are searched. Warnings from
  // earlier rounds are still among them, but each names its own language.
  const auto since = engine::Log().NextNumber();
  // Names are compared exactly: "hindi" is refused although "Hindi" is in the list.
  for (const char* refused : {"Tamil", "hindi", ""}) {
    m->SetLanguage(refused);
    bool warned = false;
    for (const auto& line : engine::Log().Lines(since))
      warned |= line.text.find(std::string("Language '") + refused + "' is not available.") != std::string::npos;
    EXPECT_TRUE(warned) << refused;
  }
  // A refusal leaves the field, the store and the listeners as they were.
  EXPECT_EQ(m->selectedLanguage, "Hindi");
  EXPECT_EQ(prefs.GetString("SelectedLanguage"), "Hindi");
  EXPECT_EQ(notified, 0);
  // The listener holds a reference to the local counter and must not outlive it.
  m->OnLanguageChanged.RemoveListener(id);
}

TEST_F(Language, TheChoiceIsOnDiskAtOnceAndASecondCopyGoes) {
  const auto file = std::filesystem::temp_directory_path() / ("vantrelo-language-" + std::to_string(::getpid()) + ".db");
  std::filesystem::remove(file);
  {
    // The inner block closes both stores before the file is removed at the end.
    engine::SqlitePreferenceStore store(file);
    core::LocalizationManagerDef def;
    def.prefs = &store;
    auto* m = app.CreateObject("LocalizationManager")->AddComponent<core::LocalizationManager>(std::move(def));
    std::vector<int> order;
    auto a = m->OnLanguageChanged.AddListener([&] { order.push_back(1); });
    auto b = m->OnLanguageChanged.AddListener([&] { order.push_back(2); });
    m->SetLanguage("Bengali");
    // Listeners are called in the order in which they were added.
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    // Another reader of the file sees it while this store is still open.
    engine::SqlitePreferenceStore reader(file);
    EXPECT_EQ(reader.GetString("SelectedLanguage"), "Bengali");
    // A later copy restores the choice, leaves the first one in place and removes itself.
    core::LocalizationManagerDef again;
    again.prefs = &reader;
    auto* copy = app.CreateObject("LocalizationManager")->AddComponent<core::LocalizationManager>(std::move(again));
    EXPECT_EQ(copy->selectedLanguage, "Bengali");
    EXPECT_EQ(core::LocalizationManager::Instance, m);
    // Marked as destroyed at once, though no frame has run since; that is why its language could
    // still be read above.
    EXPECT_TRUE(copy->destroyed());
    m->OnLanguageChanged.RemoveListener(a);
    m->OnLanguageChanged.RemoveListener(b);
    // The manager holds a pointer to store, so it has to be gone before the block ends. Destroy
    // only marks it; the frame below carries the removal out.
    engine::Destroy(m->gameObject());
    clock.Advance(0.02);
    app.Frame();
  }
  // A hand-edited store with a language we do not have keeps English.
  engine::MemoryPreferenceStore edited;
  edited.SetString("SelectedLanguage", "Klingon");
  core::LocalizationManagerDef def;
  def.prefs = &edited;
  EXPECT_EQ(app.CreateObject("L")->AddComponent<core::LocalizationManager>(std::move(def))->selectedLanguage, "English");
  std::filesystem::remove(file);
}

TEST_F(Language, LayoutTextsFollowTheChoiceAtOnceUnlessAControllerWroteTheirs) {
  prefs.SetString("SelectedLanguage", "Hindi");
  // Made before the layout is built, because LocalizeTexts needs the manager and its table to
  // translate the new texts.
  Make();
  engine::ui::LayoutLibrary layouts;
  // Runs on the finished tree, where each text is matched to a table entry by the English words in
  // the layout.
  layouts.SetBuiltHook([](engine::GameObject& top) { core::LocalizeTexts(top); });
  auto* root = layouts.BuildRoot(app, nlohmann::json::parse(R"({"name": "Panel", "children": [
    {"name": "play", "components": {"text": {"text": "Play"}}},
    {"name": "name", "components": {"input": {"placeholder": "Your name"}}},
    {"name": "score", "components": {"text": {"text": "Play"}}},
    {"name": "hidden", "active": false, "components": {"text": {"text": "Play"}}},
    {"name": "other", "components": {"text": {"text": "Unknown words"}}}]})"));
  ASSERT_NE(root, nullptr);
  // Built in the stored language.
  EXPECT_EQ(TextAt(root, "play"), "खेलें");
  EXPECT_EQ(root->Find("name")->GetComponent<engine::ui::InputField>()->placeholder, "आपका नाम");
  // The text no longer matches what the localization last wrote there, which is how it knows to
  // leave the 12 alone on the next switch.
  root->Find("score")->GetComponent<engine::ui::Text>()->text = "12";  // the controller's own text
  auto* m = core::LocalizationManager::Instance;
  m->SetLanguage("Bengali");
  EXPECT_EQ(TextAt(root, "play"), "খেলুন");
  EXPECT_EQ(root->Find("name")->GetComponent<engine::ui::InputField>()->placeholder, "आपका नाम")
      << "no Bengali text: it keeps what it showed";
  EXPECT_EQ(TextAt(root, "score"), "12");
  EXPECT_EQ(TextAt(root, "other"), "Unknown words");
  root->Find("hidden")->SetActive(true);
  EXPECT_EQ(TextAt(root, "hidden"), "খেলুন") << "a text shown later shows the language of then";
  // The entry found at build time stays attached, so a text can go from Hindi through Bengali and
  // back to English although its shown words no longer match the layout.
  m->SetLanguage("English");
  EXPECT_EQ(TextAt(root, "play"), "Play");
  // A text set by key follows too, and a destroyed one is no longer called.
  core::SetLocalizedText(*root->Find("score"), "Play");
  EXPECT_EQ(TextAt(root, "score"), "Play");
  m->SetLanguage("Hindi");
  EXPECT_EQ(TextAt(root, "score"), "खेलें");
  engine::Destroy(root);
  clock.Advance(0.02);
  app.Frame();
  // Switched before counting, so a listener left on a destroyed text would be called here.
  m->SetLanguage("Bengali");
  EXPECT_EQ(m->OnLanguageChanged.listenerCount(), 0u);
}

// Every text and input hint of every layout, in every language, in that language's script.
TEST(LanguageTable, EveryLayoutTextHasAllThreeLanguagesInTheirScripts) {
  const core::TextTable table = core::TextTable::Load(engine::ui::AssetDir() / "texts" / "interface.json");
  // A table that failed to load would be empty, and the loop over its entries further down would
  // then check nothing.
  ASSERT_GT(table.entries().size(), 100u);
  // Names, formats and example values read the same in every language.
  const std::set<std::string> asWritten = {"Vantrelo", "VS", "UPI", "PAN", "91XXXXXXXXXX", "ABCDE1234F", "DD-MM-YYYY",
                                           "name@example.in",
                                           // the language panel names each language in its own script
                                           "English"};
  std::set<std::string> missing;
  // A std::function rather than auto, because the lambda calls itself by name.
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& n) {
    if (n.is_array())
      for (const auto& c : n) walk(c);
    if (!n.is_object()) return;
    for (const char* part : {"text", "input"}) {
      const auto c = n.find("components");
      if (c == n.end() || !c->is_object() || !c->contains(part)) continue;
      const nlohmann::json& comp = (*c)[part];
      // The words sit in a different member for each component: "text" in a text, "placeholder" in
      // an input.
      const char* member = std::string(part) == "text" ? "text" : "placeholder";
      if (!comp.is_object() || !comp.contains(member) || !comp[member].is_string()) continue;
      const std::string s = comp[member];
      // Only texts with a Latin letter need an entry; a bare number or a price is skipped, and so
      // is a language name in its own script. The cast is needed because isalpha is undefined for
      // the negative chars of UTF-8 text.
      if (std::none_of(s.begin(), s.end(), [](char ch) { return std::isalpha(static_cast<unsigned char>(ch)); }) || asWritten.count(s)) continue;
      // Collected in a set so that one failure lists every missing text once, however many layouts
      // use it.
      if (table.FindByEnglish(s) == nullptr) missing.insert(s);
    }
    // Follows every member, not just "children", so nested texts are found wherever they sit.
    for (const auto& [k, v] : n.items()) walk(v);
  };
  for (const auto& f : std::filesystem::recursive_directory_iterator(engine::ui::AssetDir() / "ui")) {
    if (f.path().extension() != ".json") continue;
    std::ifstream in(f.path());
    walk(nlohmann::json::parse(in, nullptr, false));
  }
  std::string list;
  for (const auto& s : missing) list += "\n  " + s;
  EXPECT_TRUE(missing.empty()) << "add these to assets/texts/interface.json with their Hindi and Bengali:" << list;

  // The other direction: every table entry is checked, including those no layout shows.
  for (const auto& [key, list] : table.entries()) {
    std::set<std::string> languages;
    for (const auto& t : list) {
      languages.insert(t.language);
      EXPECT_FALSE(t.translatedText.empty()) << key << " " << t.language;
      if (t.language == "Hindi") {
        EXPECT_TRUE(HasScript(t.translatedText, 0x0900, 0x097F)) << key << ": Hindi not in Devanagari";
        // Together with the check above this catches Hindi and Bengali entered in each other's
        // place, and texts that mix the two scripts.
        EXPECT_FALSE(HasScript(t.translatedText, 0x0980, 0x09FF)) << key;
      }
      if (t.language == "Bengali") {
        EXPECT_TRUE(HasScript(t.translatedText, 0x0980, 0x09FF)) << key << ": Bengali not in Bengali script";
        EXPECT_FALSE(HasScript(t.translatedText, 0x0900, 0x097F)) << key;
      }
    }
    // Exact equality, so a misspelled or extra language fails just as a missing one does.
    EXPECT_EQ(languages, (std::set<std::string>{"English", "Hindi", "Bengali"})) << key;
  }
}

// Figures go into their numbered slots; anything else that looks like a slot stays as written.
TEST(FillIn, PutsEachFigureInItsSlotAndLeavesOtherBracesAlone) {
  const std::vector<std::string> two = {"100", "500"};
  struct Case {
    const char* pattern;
    std::vector<std::string> figures;
    const char* shown;
  } cases[] = {
      {"Please Amount \u20B9{0} - \u20B9{1}", two, "Please Amount \u20B9100 - \u20B9500"},
      {"{1} then {0}", two, "500 then 100"},
      {"{0} vs {0} Battle", {"4"}, "4 vs 4 Battle"},
      {"Day {0}", {}, "Day {0}"},                       // no figure: the slot shows
      {"{2} {0}", two, "{2} 100"},                        // a slot past the figures
      {"{} {x} {0 } {012} {", two, "{} {x} {0 } {012} {"},  // not slots
      {"{0}", {"{1}"}, "{1}"},                            // a figure is not filled in again
      {"\u0926\u093F\u0928 {0}", {"7"}, "\u0926\u093F\u0928 7"},
  };
  for (const Case& c : cases) EXPECT_EQ(core::FillIn(c.pattern, c.figures), c.shown) << c.pattern;
  // The overload for a whole entry fills each language's text and keeps the languages and their
  // order.
  const core::Translations filled = core::FillIn(core::Translations{{"English", "Day {0}"}, {"Hindi", "\u0926\u093F\u0928 {0}"}},
                                                 std::vector<std::string>{"3"});
  ASSERT_EQ(filled.size(), 2u);
  EXPECT_EQ(filled[0].translatedText, "Day 3");
  EXPECT_EQ(filled[1].translatedText, "\u0926\u093F\u0928 3");
}

// A translation that drops, adds or renumbers a figure's slot would show a wrong amount.
TEST(LanguageTable, EveryLanguageCarriesTheSameFigureSlotsAsTheEnglishText) {
  const core::TextTable table = core::TextTable::Load(engine::ui::AssetDir() / "texts" / "interface.json");
  // One or two digits, the same slots FillIn replaces; {012} counts as ordinary text in both.
  const std::regex slot(R"(\{[0-9]{1,2}\})");
  auto slots = [&](const std::string& s) {
    // A multiset, because repeats count and order does not: "{0} vs {0}" needs two {0}, while a
    // translation may put {1} before {0}.
    std::multiset<std::string> out;
    for (auto it = std::sregex_iterator(s.begin(), s.end(), slot); it != std::sregex_iterator(); ++it) out.insert(it->str());
    return out;
  };
  int figured = 0;
  for (const auto& [key, list] : table.entries()) {
    const auto english = std::find_if(list.begin(), list.end(), [](const core::Translation& t) { return t.language == "English"; });
    // An entry without English has nothing to compare with; the test of the three languages
    // reports it.
    if (english == list.end()) continue;
    const auto want = slots(english->translatedText);
    if (!want.empty()) ++figured;
    for (const auto& t : list) EXPECT_EQ(slots(t.translatedText), want) << key << " " << t.language;
  }
  // If no English text had a slot, every comparison above would be between empty sets and would
  // prove nothing.
  EXPECT_GT(figured, 0) << "the table has no texts built with figures";
}

}  // namespace
