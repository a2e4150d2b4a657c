// The interface language and the build's text table.
#include "core/LocalizationManager.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/PrefKeys.h"
#include "engine/log/DebugLog.h"

namespace core {

// Loads the translation table and keeps the selected language. Parse indexes each entry by key and
// also by its build-language text, so a label can be matched by what it already shows.
// LocalizationManager reads the stored choice in Awake, answers lookups from the table and invokes
// OnLanguageChanged when the language is set. FillIn puts figures into the numbered slots of a
// text. Malformed JSON gives an empty table, and entries or values of the wrong type are skipped.
TextTable TextTable::Parse(std::string_view text) {
  TextTable table;
  const nlohmann::json all = nlohmann::json::parse(text, nullptr, false);
  if (!all.is_object()) return table;
  for (const auto& [key, entry] : all.items()) {
    if (!entry.is_object()) continue;
    Translations list;
    for (const auto& [language, value] : entry.items())
      if (value.is_string()) list.push_back({language, value.get<std::string>()});
    for (const Translation& t : list)
      if (t.language == prefkey::kBuildLanguage && !t.translatedText.empty()) table.byEnglish_.emplace(t.translatedText, key);
    // This moves list away, so the build-language index above has to be filled first.
    table.entries_.emplace(key, std::move(list));
  }
  return table;
}

// A file that cannot be opened reads as empty text, which Parse turns into an empty table.
TextTable TextTable::Load(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::ostringstream all;
  all << in.rdbuf();
  return Parse(all.str());
}

const Translations* TextTable::Find(std::string_view key) const {
  const auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : &it->second;
}

// Goes from English text to key to entry; the pointer refers into this table and must not outlive
// it.
const Translations* TextTable::FindByEnglish(std::string_view english) const {
  const auto it = byEnglish_.find(english);
  return it == byEnglish_.end() ? nullptr : Find(it->second);
}

LocalizationManager::LocalizationManager(LocalizationManagerDef def) : prefs_(def.prefs), table_(std::move(def.table)) {}

void LocalizationManager::Awake() {
  LoadSelectedLanguage();
  // A screen that makes a copy comes after a sign-out too, which erased the stored choice: the
  // long-lived one reads the store again rather than keep a language nobody chose any more.
  if (Instance != nullptr && Instance != this) {
    // Remembering the old value lets listeners run only when the reload really changed the
    // language.
    const std::string before = Instance->selectedLanguage;
    Instance->LoadSelectedLanguage();
    if (Instance->selectedLanguage != before) Instance->OnLanguageChanged.Invoke();
  }
  (void)Claim();
}

void LocalizationManager::LoadSelectedLanguage() {
  // Starting from the build language means a missing store, a missing key or an unknown stored
  // value all end there.
  selectedLanguage = std::string(prefkey::kBuildLanguage);
  if (prefs_ == nullptr || !prefs_->HasKey(prefkey::kSelectedLanguage)) return;
  const std::string stored = prefs_->GetString(prefkey::kSelectedLanguage);
  // A store edited by hand may hold anything; only a language we have is taken.
  if (std::find(availableLanguages.begin(), availableLanguages.end(), stored) != availableLanguages.end())
    selectedLanguage = stored;
}

// An unavailable language is logged and changes nothing. Otherwise the choice is set and saved
// before the listeners run, because they read selectedLanguage to pick their text.
void LocalizationManager::SetLanguage(const std::string& language) {
  if (std::find(availableLanguages.begin(), availableLanguages.end(), language) == availableLanguages.end()) {
    engine::Log().Line("Language '", language, "' is not available.");
    return;
  }
  selectedLanguage = language;
  if (prefs_ != nullptr) {
    prefs_->SetString(prefkey::kSelectedLanguage, language);
    prefs_->Save();
  }
  OnLanguageChanged.Invoke();
}

// "{0} of {1}" with figures "3" and "10" becomes "3 of 10". Inserted figures are not scanned
// again, so braces inside them stay as they are.
std::string FillIn(std::string_view pattern, std::span<const std::string> figures) {
  std::string out;
  out.reserve(pattern.size());
  std::size_t i = 0;
  while (i < pattern.size()) {
    const std::size_t close = pattern[i] == '{' ? pattern.find('}', i + 1) : std::string_view::npos;
    // Only one or two digits between the braces make a slot.
    if (close != std::string_view::npos && close > i + 1 && close <= i + 3) {
      std::size_t n = 0;
      bool digits = true;
      for (std::size_t k = i + 1; k < close; ++k) {
        if (pattern[k] < '0' || pattern[k] > '9') digits = false;
        else n = n * 10 + static_cast<std::size_t>(pattern[k] - '0');
      }
      // A slot without a figure, such as "{2}" when only two are given, falls through and is
      // copied literally.
      if (digits && n < figures.size()) {
        out += figures[n];
        i = close + 1;
        continue;
      }
    }
    out += pattern[i++];
  }
  return out;
}

// Works on a copy, so the table's entry keeps its slots for the next use.
Translations FillIn(const Translations& entry, std::span<const std::string> figures) {
  Translations out = entry;
  for (Translation& t : out) t.translatedText = FillIn(t.translatedText, figures);
  return out;
}

// Has no fallback: without an entry in the selected language the result is empty, unlike Text.
std::string LocalizationManager::GetLocalizedString(const Translations& translations) const {
  for (const Translation& t : translations)
    if (t.language == selectedLanguage) return t.translatedText;
  return {};
}

// Empty translations are passed over, so an untranslated text shows the build language and,
// failing that, the key.
std::string LocalizationManager::Text(std::string_view key) const {
  const Translations* entry = table_.Find(key);
  if (entry == nullptr) return std::string(key);
  for (const std::string_view language : {std::string_view(selectedLanguage), prefkey::kBuildLanguage})
    for (const Translation& t : *entry)
      if (t.language == language && !t.translatedText.empty()) return t.translatedText;
  return std::string(key);
}

}  // namespace core
