// The interface language: the three languages, the player's choice and the build's text table.
#pragma once

#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/SingleInstance.h"
#include "engine/store/PreferenceStore.h"
#include "engine/ui/Event.h"

namespace core {

struct Translation {
  std::string language;
  std::string translatedText;
};
using Translations = std::vector<Translation>;

// No side effects. `pattern` with each slot "{0}", "{1}", ... replaced by that figure (an amount,
// a name, a count); a slot without a figure, and every other brace, stays as written. Table
// texts built with figures carry the same slots in every language.
std::string FillIn(std::string_view pattern, std::span<const std::string> figures);
// No side effects. Every language's text of `entry` filled in so.
Translations FillIn(const Translations& entry, std::span<const std::string> figures);

// The build's translated texts (assets/texts/interface.json): an object of keys, each an
// object of language names and texts. A key is a short id or, for texts written in the layout
// files, the English text itself; either way the entry's "English" member is what a layout
// shows, so a layout text equal to it is translated by itself.
class TextTable {
 public:
  // No side effects beyond reading the file; a missing or broken file gives an empty table.
  static TextTable Load(const std::filesystem::path& file);
  static TextTable Parse(std::string_view json);

  // No side effects. The entry of `key`, null when absent.
  const Translations* Find(std::string_view key) const;
  // No side effects. The entry whose English text is `english` (the first such key), null when none.
  const Translations* FindByEnglish(std::string_view english) const;
  const std::map<std::string, Translations, std::less<>>& entries() const { return entries_; }

 private:
  std::map<std::string, Translations, std::less<>> entries_;
  std::map<std::string, std::string, std::less<>> byEnglish_;
};

struct LocalizationManagerDef {
  engine::PreferenceStore* prefs = nullptr;  // required: "SelectedLanguage" lives there
  TextTable table;
};

// Long-lived: the first one is Instance and survives screen changes; a later copy removes
// itself. Every copy restores the chosen language from the store when it wakes, and so does the
// long-lived one then (the store may have been erased by a sign-out in between).
class LocalizationManager : public engine::SingleInstance<LocalizationManager> {
 public:
  explicit LocalizationManager(LocalizationManagerDef def);

  std::vector<std::string> availableLanguages{"English", "Hindi", "Bengali"};
  std::string selectedLanguage = "English";
  // Subscribers run synchronously, in subscription order, after the choice is stored.
  engine::ui::Event<> OnLanguageChanged;

  void Awake() override;
  // Refuses (with a warning in the log) a language outside availableLanguages; else stores
  // the choice, writes the store to storage at once and notifies every subscriber. Main thread.
  void SetLanguage(const std::string& language);
  // selectedLanguage := the stored choice; "English" when none (or none we have) is stored. Main thread.
  void LoadSelectedLanguage();
  // No side effects. The text of selectedLanguage, empty when the list has none.
  std::string GetLocalizedString(const Translations& translations) const;
  // No side effects. The table's text of `key` in selectedLanguage; the English text when that
  // language has none; the key itself when the table lacks it.
  std::string Text(std::string_view key) const;
  const TextTable& table() const { return table_; }

 private:
  engine::PreferenceStore* prefs_;
  TextTable table_;
};

}  // namespace core
