// Settings: defaults, then the file, the environment and flags, each checked against the defaults' types.
#include "engine/settings/Settings.h"

#include <cctype>
#include <fstream>
#include <iterator>

#include "DefaultSettings.h"

// Builds the table of settings from the compiled-in defaults and lays the file, the environment
// and the overrides over it in that order. The defaults fix which keys exist and which kind of
// value each takes, so later sources can replace values but not add keys. Each entry remembers its
// source. Refused input is noted in problems_ and changes nothing. The getters only read the
// finished table.
extern char** environ;

namespace engine {
namespace {

constexpr std::string_view kSettingPrefix = "VANTRELO_SETTING_";

// backendUrl, BACKEND_URL and BACKENDURL all name the same key.
std::string Normalised(std::string_view name) {
  std::string out;
  for (char c : name) {
    // The cast is needed because tolower is undefined for negative char values.
    if (c != '_') out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return out;
}

const char* TypeName(const nlohmann::json& value) {
  if (value.is_boolean()) return "true or false";
  return value.is_number() ? "a number" : "text";
}

bool SameKind(const nlohmann::json& a, const nlohmann::json& b) {
  // The JSON library gives whole and fractional numbers different types, so a default of 1 must
  // still accept 1.5 from a file.
  return a.type() == b.type() || (a.is_number() && b.is_number());
}

}  // namespace

Settings::Settings() {
  // Parsing without exceptions yields a discarded value on bad input, which the object test below
  // catches. The table then stays empty, and every key from a later source counts as unknown.
  const auto defaults = nlohmann::json::parse(detail::DefaultSettingsJson(), nullptr, false);
  if (!defaults.is_object()) {
    problems_.push_back("built-in default settings are not a JSON object");
    return;
  }
  for (const auto& [key, value] : defaults.items()) entries_[key] = Entry{value, "default"};
}

Settings Settings::Load(const SettingsSources& sources) {
  Settings settings;
  if (!sources.file.empty()) settings.ApplyFile(sources.file);
  for (const auto& [name, value] : sources.environment) {
    if (name == "VANTRELO_BACKEND_URL") {
      settings.ApplyText("backendUrl", value, name);
    } else if (name == "VANTRELO_REALTIME_URL") {
      settings.ApplyText("realtimeUrl", value, name);
    } else if (name.rfind(kSettingPrefix, 0) == 0) {
      const std::string_view suffix = std::string_view(name).substr(kSettingPrefix.size());
      if (const std::string* key = settings.FindKeyForVariable(suffix)) {
        settings.ApplyText(*key, value, name);
      } else {
        settings.problems_.push_back("environment variable " + name + " names no known setting; ignored");
      }
    }
  }
  // Applied last, so an override wins over the file and the environment; if a key is given twice,
  // the later valid pair stays.
  for (const auto& [key, value] : sources.overrides) settings.ApplyText(key, value, "override");
  return settings;
}

SettingPairs Settings::CurrentEnvironment() {
  SettingPairs pairs;
  for (char** entry = environ; entry && *entry; ++entry) {
    std::string_view text(*entry);
    if (text.rfind("VANTRELO_", 0) != 0) continue;
    const auto eq = text.find('=');
    if (eq == std::string_view::npos) continue;
    // Splits at the first '=', so a value may itself contain that sign.
    pairs.emplace_back(std::string(text.substr(0, eq)), std::string(text.substr(eq + 1)));
  }
  return pairs;
}

void Settings::ApplyFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    problems_.push_back("settings file " + file.string() + " cannot be read; using the defaults");
    return;
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  nlohmann::json parsed;
  try {
    parsed = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    problems_.push_back("settings file " + file.string() + " is not valid JSON (" + e.what() +
                        "); using the defaults");
    return;
  }
  if (!parsed.is_object()) {
    problems_.push_back("settings file " + file.string() + " must hold one JSON object; using the defaults");
    return;
  }
  // Keys are judged one by one: a wrong one is reported and skipped while the others still apply.
  for (const auto& [key, value] : parsed.items()) {
    auto it = entries_.find(key);
    if (it == entries_.end()) {
      problems_.push_back("settings file " + file.string() + ": unknown setting \"" + key + "\" ignored");
    } else if (!SameKind(value, it->second.value)) {
      problems_.push_back("settings file " + file.string() + ": \"" + key + "\" must be " +
                          TypeName(it->second.value) + "; keeping " + it->second.value.dump());
    } else {
      it->second = Entry{value, file.string()};
    }
  }
}

// Turns text from a variable or flag into the kind of the default. Switches take exactly true, 1,
// false or 0, so "TRUE" is refused and the old value stays.
void Settings::ApplyText(std::string_view key, std::string_view text, const std::string& source) {
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    problems_.push_back(source + ": unknown setting \"" + std::string(key) + "\" ignored");
    return;
  }
  if (it->second.value.is_boolean()) {
    if (text == "true" || text == "1") {
      it->second = Entry{true, source};
    } else if (text == "false" || text == "0") {
      it->second = Entry{false, source};
    } else {
      problems_.push_back(source + ": \"" + std::string(key) + "\" must be true or false; keeping " +
                          it->second.value.dump());
    }
    return;
  }
  if (it->second.value.is_number()) {
    // Read as JSON, so "2.5" becomes a number, while "abc" fails to parse and "true" parses but is
    // no number; both are refused.
    const auto number = nlohmann::json::parse(text, nullptr, false);
    if (number.is_number()) {
      it->second = Entry{number, source};
    } else {
      problems_.push_back(source + ": \"" + std::string(key) + "\" must be a number; keeping " +
                          it->second.value.dump());
    }
    return;
  }
  // Text is stored as it stands, so "123" for a text setting remains a string.
  it->second = Entry{std::string(text), source};
}

const std::string* Settings::FindKeyForVariable(std::string_view suffix) const {
  const std::string wanted = Normalised(suffix);
  for (const auto& [key, entry] : entries_) {
    // The pointer leads into the map's own key. It stays valid while ApplyText replaces the value,
    // because that does not remove the entry.
    if (Normalised(key) == wanted) return &key;
  }
  return nullptr;
}

std::string Settings::Get(std::string_view key) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return {};
  const nlohmann::json& value = it->second.value;
  if (value.is_string()) return value.get<std::string>();
  // Dumping gives true, false or the digits. Strings are returned above, since a dump would put
  // quotes around them.
  return value.dump();
}

bool Settings::GetBool(std::string_view key, bool fallback) const {
  auto it = entries_.find(key);
  if (it == entries_.end() || !it->second.value.is_boolean()) return fallback;
  return it->second.value.get<bool>();
}

bool Settings::Has(std::string_view key) const { return entries_.find(key) != entries_.end(); }

std::string Settings::SourceOf(std::string_view key) const {
  auto it = entries_.find(key);
  return it == entries_.end() ? std::string() : it->second.source;
}

std::vector<std::string> Settings::Keys() const {
  std::vector<std::string> keys;
  for (const auto& [key, entry] : entries_) keys.push_back(key);
  return keys;
}

std::string Settings::Address(std::string_view key) const {
  std::string value = Get(key);
  while (!value.empty() && value.back() == '/') value.pop_back();
  return value;
}

}  // namespace engine
