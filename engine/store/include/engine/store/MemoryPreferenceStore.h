// Preference store held in memory only: for tests, and the cache behind the file store.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <variant>

#include "engine/store/PreferenceStore.h"

namespace engine {

// The alternative index is the stored type: 0 int, 1 float, 2 text.
using PreferenceValue = std::variant<int, float, std::string>;

class MemoryPreferenceStore final : public PreferenceStore {
 public:
  int GetInt(std::string_view key, int defaultValue = 0) const override;
  void SetInt(std::string_view key, int value) override;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const override;
  void SetFloat(std::string_view key, float value) override;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override;
  void SetString(std::string_view key, std::string_view value) override;
  bool HasKey(std::string_view key) const override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  // Nothing to write; always true.
  bool Save() override { return true; }

  // No side effects; the stored value or nullptr when absent.
  const PreferenceValue* Find(std::string_view key) const;
  // Replaces a key with any typed value, as the Set functions do.
  void Put(std::string_view key, PreferenceValue value);
  // Calls fn for every key in key order; fn must not change the store.
  void ForEach(const std::function<void(const std::string&, const PreferenceValue&)>& fn) const;
  // No side effects.
  std::size_t Size() const { return values_.size(); }

 private:
  template <typename T>
  T Read(std::string_view key, T defaultValue) const;

  std::map<std::string, PreferenceValue, std::less<>> values_;
};

}  // namespace engine
