// MemoryPreferenceStore: an ordered map of typed values.
#include "engine/store/MemoryPreferenceStore.h"

namespace engine {

// Keeps typed values in one ordered map. The setters hand their value to Put, which adds or
// overwrites the entry; the getters go through Read, which looks the key up with Find and gives
// the default unless the stored alternative is exactly T. Numbers are not converted: after
// SetInt("a", 3), GetFloat("a", 1.0f) gives 1.0f.
template <typename T>
T MemoryPreferenceStore::Read(std::string_view key, T defaultValue) const {
  const PreferenceValue* found = Find(key);
  if (!found) return defaultValue;
  if (const T* typed = std::get_if<T>(found)) return *typed;
  return defaultValue;
}

int MemoryPreferenceStore::GetInt(std::string_view key, int defaultValue) const {
  return Read<int>(key, defaultValue);
}

void MemoryPreferenceStore::SetInt(std::string_view key, int value) { Put(key, value); }

float MemoryPreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
  return Read<float>(key, defaultValue);
}

void MemoryPreferenceStore::SetFloat(std::string_view key, float value) { Put(key, value); }

std::string MemoryPreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
  return Read<std::string>(key, std::string(defaultValue));
}

void MemoryPreferenceStore::SetString(std::string_view key, std::string_view value) {
  // The explicit string is needed because a string_view does not convert implicitly to the
  // variant's text alternative.
  Put(key, std::string(value));
}

bool MemoryPreferenceStore::HasKey(std::string_view key) const { return Find(key) != nullptr; }

void MemoryPreferenceStore::DeleteKey(std::string_view key) {
  if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
}

void MemoryPreferenceStore::DeleteAll() { values_.clear(); }

const PreferenceValue* MemoryPreferenceStore::Find(std::string_view key) const {
  auto it = values_.find(key);
  // The pointer stays good while other keys come and go, as map nodes do not move, but ends with
  // this key's removal.
  return it == values_.end() ? nullptr : &it->second;
}

void MemoryPreferenceStore::Put(std::string_view key, PreferenceValue value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::move(value));
  } else {
    it->second = std::move(value);
  }
}

void MemoryPreferenceStore::ForEach(
    const std::function<void(const std::string&, const PreferenceValue&)>& fn) const {
  for (const auto& [key, value] : values_) fn(key, value);
}

}  // namespace engine
