// Deployment settings: addresses and identifiers of this installation, never secrets.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

using SettingPairs = std::vector<std::pair<std::string, std::string>>;

// Where values come from; each later source wins over the earlier ones.
struct SettingsSources {
  std::filesystem::path file;  // --settings FILE; empty: none
  SettingPairs environment;    // name, value: VANTRELO_BACKEND_URL, VANTRELO_REALTIME_URL, VANTRELO_SETTING_<KEY>
  SettingPairs overrides;      // key, value given by flags
};

// The known keys are those of the shipped defaults (assets/settings/default.json); a value
// keeps the type of its default (text or true/false). A source that cannot be used is
// reported in Problems() and leaves the values before it in place.
class Settings {
 public:
  // The shipped defaults only; no side effects.
  Settings();

  // Applies the sources in order (file, environment, overrides); reads the file; never throws.
  static Settings Load(const SettingsSources& sources);
  // Reads the process environment; no side effects.
  static SettingPairs CurrentEnvironment();

  // No side effects; the value as text ("true"/"false" for switches), empty for an unknown key.
  std::string Get(std::string_view key) const;
  // No side effects; fallback for an unknown key or a key that is not a switch.
  bool GetBool(std::string_view key, bool fallback = false) const;
  // No side effects.
  bool Has(std::string_view key) const;
  // No side effects; "default", the file's path, the variable's name or "override".
  std::string SourceOf(std::string_view key) const;
  // No side effects; one clear sentence per source or value that was refused.
  const std::vector<std::string>& Problems() const { return problems_; }
  // No side effects; every key in order.
  std::vector<std::string> Keys() const;

  // Addresses without a trailing slash; no side effects.
  std::string BackendUrl() const { return Address("backendUrl"); }
  std::string RealtimeUrl() const { return Address("realtimeUrl"); }
  std::string AssetHost() const { return Address("assetHost"); }
  std::string FileStoreBase() const { return Address("fileStoreBase"); }
  // The asset host's profile-picture folder, ending in '/'; no side effects.
  std::string ProfilePictureBase() const { return AssetHost() + "/assets/img/profile-picture/"; }

 private:
  struct Entry {
    nlohmann::json value;
    std::string source;
  };
  std::string Address(std::string_view key) const;
  void ApplyFile(const std::filesystem::path& file);
  void ApplyText(std::string_view key, std::string_view text, const std::string& source);
  const std::string* FindKeyForVariable(std::string_view suffix) const;

  std::map<std::string, Entry, std::less<>> entries_;
  std::vector<std::string> problems_;
};

}  // namespace engine
