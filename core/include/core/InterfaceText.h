// Interface texts that carry translations, in the language the player chose.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace core {

// No side effects. The translation of `key` into `language` from the texts file (an object of
// keys, each an object of language names and texts); the English text when that language has
// none; the key itself when the file or the key is missing.
std::string InterfaceText(const std::filesystem::path& file, std::string_view key, std::string_view language);

// The translation of `key` from the build's texts (assets/texts/interface.json) into the language
// the player chose (the preference "SelectedLanguage"; the build's language without a
// DataManager); through the LocalizationManager when there is one. Main thread.
std::string InterfaceText(std::string_view key);

}  // namespace core
