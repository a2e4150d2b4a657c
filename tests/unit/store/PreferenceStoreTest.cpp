// Preference store: defaults, types, deletion, odd texts, persistence and damaged files.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "engine/store/MemoryPreferenceStore.h"
#include "engine/store/ProfilePaths.h"
#include "engine/store/SqlitePreferenceStore.h"
#include "testsupport/TempDir.h"

namespace fs = std::filesystem;
using engine::PreferenceStore;

namespace {

using testsupport::ReadAll;
using testsupport::TempDir;

// Runs the shared cases on both stores; Reopen stands for "the program ran again".
struct Kind {
  // Also becomes the suffix of the test name, where GoogleTest accepts only letters, digits and
  // underscores.
  const char* name;
  bool persistent;
};
// GoogleTest finds this by argument lookup when it prints a parameter; without it a failure would
// show the raw bytes of the struct.
void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.name; }

class AnyStore : public ::testing::TestWithParam<Kind> {
 protected:
  void SetUp() override { Reopen(); }
  // The memory store keeps its object, since its values have nowhere else to live. The SQLite
  // store is destroyed and built again, so later reads must come from the file.
  void Reopen() {
    if (!GetParam().persistent) {
      if (!store) store = std::make_unique<engine::MemoryPreferenceStore>();
      return;
    }
    // This has to come before the assignment below: make_unique runs first there, so the new store
    // would open the file before the old one had written its changes.
    store.reset();  // the destructor flushes
    // The fixture never creates the folder "p", so the store has to make it.
    store = std::make_unique<engine::SqlitePreferenceStore>(dir.path() / "p" / "prefs.sqlite");
  }
  // Declared before `store` so that it is destroyed after it: the store's final flush still finds
  // its directory.
  TempDir dir;
  std::unique_ptr<PreferenceStore> store;
};

TEST_P(AnyStore, FreshStoreGivesTheDefaults) {
  EXPECT_EQ(store->GetInt("SelectedAvatarIndex", -1), -1);
  EXPECT_EQ(store->GetInt("SoundValue"), 0);
  EXPECT_EQ(store->GetFloat("WonPlayedGame"), 0.0f);
  EXPECT_EQ(store->GetFloat("x", 2.5f), 2.5f);
  EXPECT_EQ(store->GetString("LoginValue", "N"), "N");
  EXPECT_EQ(store->GetString("token"), "");
  // Reading with a default must not store that default.
  EXPECT_FALSE(store->HasKey("LoginValue"));
}

TEST_P(AnyStore, ReadingWithAnotherTypeGivesTheDefault) {
  store->SetInt("k", 5);
  store->SetFloat("f", 1.25f);
  store->SetString("s", "7");
  Reopen();
  EXPECT_TRUE(store->HasKey("k"));
  EXPECT_EQ(store->GetInt("k", 1), 5);
  // Values are not converted between types: the int 5 read as a float gives the default 1.5, not
  // 5.0.
  EXPECT_EQ(store->GetFloat("k", 1.5f), 1.5f);
  EXPECT_EQ(store->GetString("k", "d"), "d");
  EXPECT_EQ(store->GetInt("f", 9), 9);
  EXPECT_EQ(store->GetFloat("f"), 1.25f);
  EXPECT_EQ(store->GetInt("s", 3), 3);  // text "7" is not an int
  // Writing with another type replaces the type as well.
  store->SetString("k", "x");
  Reopen();
  // The default 7 shows that the old int 5 did not stay behind next to the new text.
  EXPECT_EQ(store->GetInt("k", 7), 7);
  EXPECT_EQ(store->GetString("k"), "x");
}

TEST_P(AnyStore, DeleteKeyAndDeleteAll) {
  store->SetString("token", "abc");
  store->SetInt("SoundValue", 1);
  store->SetFloat("WonPlayedGame", 3.5f);
  store->DeleteKey("token");
  // Deleting a key that does not exist must do nothing.
  store->DeleteKey("never-set");
  Reopen();
  EXPECT_FALSE(store->HasKey("token"));
  EXPECT_EQ(store->GetInt("SoundValue"), 1);

  store->DeleteAll();
  store->SetInt("afterwards", 4);  // a key written after the erase survives it
  // For the SQLite store the erase and the later write are both still unsaved here, so the flush
  // has to keep their order: erasing last would lose "afterwards".
  Reopen();
  EXPECT_FALSE(store->HasKey("SoundValue"));
  EXPECT_FALSE(store->HasKey("WonPlayedGame"));
  EXPECT_EQ(store->GetInt("afterwards"), 4);
}

// The keys and values must pass through as plain data. Quotes may not end an SQL statement, "%"
// and "_" may not act as wildcards, and text must be stored by length: "a\0b" is built with an
// explicit length of 3 because a plain literal would stop at the zero byte.
TEST_P(AnyStore, UnusualKeysAndValuesRoundTrip) {
  const std::pair<std::string, std::string> cases[] = {
      {"it's", "say \"hi\""},
      {"'; DROP TABLE prefs; --", "x' OR '1'='1"},
      {"₹ नमस्ते", "বাংলা ₹ 12.5"},
      {"", "empty key"},
      {"percent%_", "%s %n \\ \n\t"},
      {"nul", std::string("a\0b", 3)},
      {"long", std::string(100000, 'q')},
      {"empty value", ""},
  };
  for (const auto& [key, value] : cases) store->SetString(key, value);
  Reopen();
  for (const auto& [key, value] : cases) {
    EXPECT_TRUE(store->HasKey(key)) << key;
    // The default tells a stored empty text from a missing one: "empty value" must give "" and not
    // "default".
    EXPECT_EQ(store->GetString(key, "default"), value) << key;
  }
}

TEST_P(AnyStore, NumbersKeepTheirExactValue) {
  // The smallest int is written as a subtraction because 2147483648 does not fit an int literal.
  const int ints[] = {0, -1, 2147483647, -2147483647 - 1};
  // Compared exactly below, so rounding on the way shows: 3.4028235e38, the largest float, kept to
  // six digits would come back as 3.40282e38.
  const float floats[] = {0.1f, -3.0e-38f, 3.4028235e38f, 12.5f};
  for (int i = 0; i < 4; ++i) {
    store->SetInt("i" + std::to_string(i), ints[i]);
    store->SetFloat("f" + std::to_string(i), floats[i]);
  }
  Reopen();
  for (int i = 0; i < 4; ++i) {
    // The default 5 is none of the stored numbers, so a lost key cannot pass as a match.
    EXPECT_EQ(store->GetInt("i" + std::to_string(i), 5), ints[i]);
    EXPECT_EQ(store->GetFloat("f" + std::to_string(i), 5.0f), floats[i]);
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, AnyStore,
                         ::testing::Values(Kind{"Memory", false}, Kind{"Sqlite", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SqliteStore, ChangesReachTheFileOnlyOnSaveOrEnd) {
  TempDir dir;
  const fs::path file = dir.path() / "prefs.sqlite";
  engine::SqlitePreferenceStore first(file);
  first.SetString("LoginValue", "Y");
  // A second, temporary store reads the same file while `first` is still open, so it sees what is
  // on disk and not what `first` holds in memory.
  EXPECT_FALSE(engine::SqlitePreferenceStore(file).HasKey("LoginValue"));
  ASSERT_TRUE(first.Save());
  EXPECT_EQ(engine::SqlitePreferenceStore(file).GetString("LoginValue", "N"), "Y");
  first.DeleteAll();
  ASSERT_TRUE(first.Save());
  EXPECT_FALSE(engine::SqlitePreferenceStore(file).HasKey("LoginValue"));
}

TEST(SqliteStore, ReadsAFileWrittenByAnEarlierRun) {
  // The stored layout is a promise to installed devices: this is what a run writes.
  TempDir dir;
  const fs::path file = dir.path() / "prefs.sqlite";
  {
    // The block closes this connection before the store opens the file.
    SQLite::Database db(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // `value` has no declared type, so SQLite keeps integers, reals and texts as they were
    // inserted.
    db.exec("CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)");
    db.exec("INSERT INTO prefs VALUES ('token', 'text', 'tok'), ('SoundValue', 'int', 1),"
            " ('WonPlayedGame', 'float', 12.5), ('odd', 'blob', x'00')");
  }
  engine::SqlitePreferenceStore store(file);
  EXPECT_TRUE(store.Problem().empty()) << store.Problem();
  EXPECT_EQ(store.GetString("token"), "tok");
  EXPECT_EQ(store.GetInt("SoundValue"), 1);
  EXPECT_EQ(store.GetFloat("WonPlayedGame"), 12.5f);
  EXPECT_FALSE(store.HasKey("odd"));  // unknown type: not ours, left unread
}

TEST(SqliteStore, DamagedFileIsMovedAsideAndAFreshStoreWorks) {
  // The first sample has no SQLite header at all. The second starts with the correct 16 bytes (15
  // characters and a zero) and is damaged after them, so a check of the header alone would not
  // catch it.
  const std::string garbage[] = {
      std::string("this is not a database at all, just some text\n"),
      std::string("SQLite format 3") + std::string(1, '\0') + std::string(4000, '\x7f'),
  };
  for (const std::string& bytes : garbage) {
    TempDir dir;
    const fs::path file = dir.path() / "prefs.sqlite";
    std::ofstream(file, std::ios::binary) << bytes;
    {
      engine::SqlitePreferenceStore store(file);
      EXPECT_FALSE(store.Problem().empty());
      // A problem was reported, yet the store is persistent: the damaged file is out of the way
      // and a new one takes its place.
      EXPECT_TRUE(store.Persistent());
      EXPECT_EQ(store.GetString("LoginValue", "N"), "N");
      store.SetInt("SoundValue", 1);
    }
    EXPECT_EQ(ReadAll(dir.path() / "prefs.sqlite.corrupt"), bytes);
    engine::SqlitePreferenceStore reopened(file);
    // The problem belongs to the run that met the damage; the next run opens the replacement file
    // without one.
    EXPECT_TRUE(reopened.Problem().empty()) << reopened.Problem();
    EXPECT_EQ(reopened.GetInt("SoundValue"), 1);
  }
}

TEST(SqliteStore, UnusableLocationKeepsWorkingInMemory) {
  TempDir dir;
  std::ofstream(dir.path() / "plain-file") << "x";
  // The parent of this path is a regular file, so neither the folder nor the database can be
  // created.
  engine::SqlitePreferenceStore store(dir.path() / "plain-file" / "prefs.sqlite");
  EXPECT_FALSE(store.Persistent());
  EXPECT_FALSE(store.Problem().empty());
  store.SetInt("SoundValue", 1);
  EXPECT_EQ(store.GetInt("SoundValue"), 1);
  // Save reports that nothing reached the disk, although the value can still be read in this run.
  EXPECT_FALSE(store.Save());
}

// Restores an environment variable when the test ends.
class ScopedEnv {
 public:
  // A null `value` removes the variable for the lifetime of the object.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied into a string before the change, because setenv may invalidate the pointer getenv
    // returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value, 1); else unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1); else unsetenv(name_);
  }

 private:
  // The pointer is kept, not the text, so the name must outlive the object; string literals do.
  const char* name_;
  // Empty when the variable was not set, so the destructor removes it instead of setting it to "".
  std::optional<std::string> old_;
};

TEST(ProfilePaths, FollowXdgDataHomeWithHomeFallback) {
  ScopedEnv home("HOME", "/home/tester");
  {
    ScopedEnv xdg("XDG_DATA_HOME", "/data/x");
    EXPECT_EQ(engine::PreferenceFilePath("alice"), fs::path("/data/x/vantrelo/alice/prefs.sqlite"));
  }
  // Unset, empty and relative values all fall back to HOME. The cast gives the list one element
  // type, which a bare nullptr would prevent.
  for (const char* fallback : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
    ScopedEnv xdg("XDG_DATA_HOME", fallback);
    EXPECT_EQ(engine::ProfileDataDir("bob"), fs::path("/home/tester/.local/share/vantrelo/bob"));
  }
}

TEST(ProfilePaths, NamesThatCouldLeaveTheFolderAreRefused) {
  // A refused name is refused at all three levels: the check fails, the folder path is empty and
  // no store is opened.
  for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", ".hidden", "a b", "ä", "a\nb"}) {
    EXPECT_FALSE(engine::IsValidProfileName(bad)) << bad;
    EXPECT_TRUE(engine::ProfileDataDir(bad).empty()) << bad;
    EXPECT_EQ(engine::OpenProfileStore(bad), nullptr) << bad;
  }
  // The letter "a" is allowed, so these 65 characters are refused for their length.
  EXPECT_FALSE(engine::IsValidProfileName(std::string(65, 'a')));
  for (const char* good : {"default", "alice", "bob-2", "p_1.test", "A"}) {
    EXPECT_TRUE(engine::IsValidProfileName(good)) << good;
  }
}

TEST(ProfilePaths, OpenProfileStoreCreatesTheFolderAndPersists) {
  TempDir dir;
  ScopedEnv xdg("XDG_DATA_HOME", dir.path().c_str());
  {
    auto store = engine::OpenProfileStore("alice");
    ASSERT_NE(store, nullptr);
    // Leaving the block destroys the store, which writes the file that the checks below rely on.
    store->SetString("playerId", "p1");
  }
  EXPECT_TRUE(fs::exists(dir.path() / "vantrelo" / "alice" / "prefs.sqlite"));
  EXPECT_EQ(engine::OpenProfileStore("alice")->GetString("playerId"), "p1");
  // Profiles do not share a file, so "bob" sees nothing of what "alice" stored.
  EXPECT_FALSE(engine::OpenProfileStore("bob")->HasKey("playerId"));
}

}  // namespace
