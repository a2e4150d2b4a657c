// Translated interface texts, read from the build's texts file.
#include "core/InterfaceText.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "core/DataManager.h"
#include "core/LocalizationManager.h"
#include "core/PrefKeys.h"
#include "engine/ui/Layout.h"

namespace core {

// Finds the text for a key in a JSON file, trying the requested language, then the build language,
// then returning the key itself. The shorter overload prefers the live LocalizationManager and
// reads the file only when there is none.
std::string InterfaceText(const std::filesystem::path& file, std::string_view key, std::string_view language) {
  std::ifstream in(file);
  // With exceptions off, a missing or malformed file gives a discarded value instead of throwing;
  // it is not an object, so the key comes back.
  const nlohmann::json texts = nlohmann::json::parse(in, nullptr, false);
  const auto entry = texts.is_object() ? texts.find(std::string(key)) : texts.end();
  if (!texts.is_object() || entry == texts.end() || !entry->is_object()) return std::string(key);
  for (const std::string_view lang : {language, prefkey::kBuildLanguage})
    if (const auto t = entry->find(std::string(lang)); t != entry->end() && t->is_string()) return t->get<std::string>();
  return std::string(key);
}

std::string InterfaceText(std::string_view key) {
  if (const LocalizationManager* m = LocalizationManager::Instance) return m->Text(key);
  std::string language(prefkey::kBuildLanguage);
  if (DataManager::Instance) language = DataManager::Instance->prefs().GetString(prefkey::kSelectedLanguage, language);
  return InterfaceText(engine::ui::AssetDir() / "texts" / "interface.json", key, language);
}

}  // namespace core
