// The device's key-value preference store: typed values (int, float, text) by key.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// Each key holds one value of one type. Reading a key with another type than it was
// written with gives the default, as reading an absent key does. Writes are kept in
// memory until Save (or the store's end). Main thread only.
class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;

  // No side effects; the default when absent or stored with another type.
  virtual int GetInt(std::string_view key, int defaultValue = 0) const = 0;
  // Replaces the key's value and type in memory; persisted by Save.
  virtual void SetInt(std::string_view key, int value) = 0;

  // No side effects; the default when absent or stored with another type.
  virtual float GetFloat(std::string_view key, float defaultValue = 0.0f) const = 0;
  // Replaces the key's value and type in memory; persisted by Save.
  virtual void SetFloat(std::string_view key, float value) = 0;

  // No side effects; the default when absent or stored with another type.
  virtual std::string GetString(std::string_view key, std::string_view defaultValue = {}) const = 0;
  // Replaces the key's value and type in memory; persisted by Save.
  virtual void SetString(std::string_view key, std::string_view value) = 0;

  // No side effects; true whatever the stored type.
  virtual bool HasKey(std::string_view key) const = 0;
  // Removes the key in memory; persisted by Save.
  virtual void DeleteKey(std::string_view key) = 0;
  // Removes every key in memory; persisted by Save.
  virtual void DeleteAll() = 0;

  // Writes pending changes to storage; false when storage refused them (they stay pending).
  virtual bool Save() = 0;
};

}  // namespace engine
