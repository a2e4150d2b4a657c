// Preference store kept in one SQLite file, with writes buffered until Save.
#pragma once

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "engine/store/MemoryPreferenceStore.h"
#include "engine/store/PreferenceStore.h"

namespace engine {

// Every key is loaded at open; reads come from memory, changes are written by Save
// and by the destructor, so a normal exit loses nothing. A file that cannot be read
// as a store is moved aside (".corrupt") and a fresh one started; when even that
// fails the store keeps working in memory and Persistent() is false.
class SqlitePreferenceStore final : public PreferenceStore {
 public:
  // Creates missing folders and the file, loads every key; never throws.
  explicit SqlitePreferenceStore(std::filesystem::path file);
  // Saves pending changes; errors are swallowed (see Problem before the end if it matters).
  ~SqlitePreferenceStore() override;
  SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
  SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

  int GetInt(std::string_view key, int defaultValue = 0) const override;
  void SetInt(std::string_view key, int value) override;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const override;
  void SetFloat(std::string_view key, float value) override;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override;
  void SetString(std::string_view key, std::string_view value) override;
  bool HasKey(std::string_view key) const override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  // One transaction with every change since the last Save; false (changes kept) on failure.
  bool Save() override;

  // No side effects.
  const std::filesystem::path& File() const { return file_; }
  // No side effects; false when the store lives in memory only.
  bool Persistent() const { return db_ != nullptr; }
  // No side effects; empty while the file behaved, else what went wrong and what was done.
  const std::string& Problem() const { return problem_; }

 private:
  struct Db;
  void Open();
  void Load();
  void MarkDirty(std::string_view key);

  std::filesystem::path file_;
  std::unique_ptr<Db> db_;
  MemoryPreferenceStore cache_;
  std::set<std::string, std::less<>> dirty_;
  bool cleared_ = false;
  std::string problem_;
};

}  // namespace engine
