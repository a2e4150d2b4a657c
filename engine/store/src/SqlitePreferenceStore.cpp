// SqlitePreferenceStore: a (key, type, value) table mirrored in memory.
#include "engine/store/SqlitePreferenceStore.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <system_error>

#include "engine/log/DebugLog.h"

namespace engine {
namespace {

// Mirrors a table in cache_: opening loads the rows, getters read only the cache, and setters
// change the cache and note the key in dirty_. Save looks each noted key up in the cache, writing
// its row if it is there and deleting the row if not; cleared_ stands for a DeleteAll still to be
// written. When no database can be opened, db_ stays null and the cache works on alone. The array
// is indexed by the variant's alternative, so its order must follow PreferenceValue.
constexpr const char* kTypeNames[] = {"int", "float", "text"};

void BindValue(SQLite::Statement& statement, int index, const PreferenceValue& value) {
  switch (value.index()) {
    case 0: statement.bind(index, std::get<int>(value)); break;
    case 1: statement.bind(index, static_cast<double>(std::get<float>(value))); break;
    default: statement.bind(index, std::get<std::string>(value)); break;
  }
}

}  // namespace

struct SqlitePreferenceStore::Db {
  explicit Db(const std::filesystem::path& file)
      : database(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE) {
    database.setBusyTimeout(2000);
    // The value column has no declared type, so SQLite keeps an integer, real or text as it was
    // bound; the type column says how to read it back.
    database.exec(
        "CREATE TABLE IF NOT EXISTS prefs ("
        " key TEXT PRIMARY KEY NOT NULL,"
        " type TEXT NOT NULL,"
        " value)");
  }
  SQLite::Database database;
};

SqlitePreferenceStore::SqlitePreferenceStore(std::filesystem::path file) : file_(std::move(file)) {
  Open();
  if (!problem_.empty()) Log().Line("preferences ", file_.string(), ": ", problem_);
}

// The body runs while the members still exist; Save returns early when there is no database or
// nothing pending.
SqlitePreferenceStore::~SqlitePreferenceStore() { Save(); }

void SqlitePreferenceStore::Open() {
  std::error_code ec;
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
  try {
    db_ = std::make_unique<Db>(file_);
    Load();
    return;
  } catch (const std::exception& e) {
    // Closes the database before its file is renamed, and drops rows that Load may have cached
    // before it threw.
    db_.reset();
    cache_.DeleteAll();
    problem_ = std::string("unreadable store (") + e.what() + ")";
  }
  // Keep the bad file for inspection and start over, so the player can go on.
  std::filesystem::path aside = file_;
  // Extends the file name itself: prefs.sqlite becomes prefs.sqlite.corrupt.
  aside += ".corrupt";
  std::filesystem::rename(file_, aside, ec);
  if (ec) {
    problem_ += "; could not move it aside, keeping preferences in memory";
    return;
  }
  problem_ += "; moved to " + aside.filename().string() + ", started empty";
  try {
    db_ = std::make_unique<Db>(file_);
    Load();
  } catch (const std::exception& e) {
    db_.reset();
    cache_.DeleteAll();
    problem_ += std::string("; fresh store failed too (") + e.what() + "), keeping preferences in memory";
  }
}

// Fills the cache directly, not through the setters here, so loaded keys do not count as changes.
void SqlitePreferenceStore::Load() {
  SQLite::Statement query(db_->database, "SELECT key, type, value FROM prefs");
  while (query.executeStep()) {
    std::string key = query.getColumn(0).getString();
    const std::string type = query.getColumn(1).getString();
    SQLite::Column value = query.getColumn(2);
    if (type == kTypeNames[0]) {
      cache_.Put(key, value.getInt());
    } else if (type == kTypeNames[1]) {
      cache_.Put(key, static_cast<float>(value.getDouble()));
    } else if (type == kTypeNames[2]) {
      cache_.Put(key, value.getString());
    }
    // A row of another type was written by something else; leaving it unread is safest.
  }
}

void SqlitePreferenceStore::MarkDirty(std::string_view key) {
  if (dirty_.find(key) == dirty_.end()) dirty_.emplace(key);
}

int SqlitePreferenceStore::GetInt(std::string_view key, int defaultValue) const {
  return cache_.GetInt(key, defaultValue);
}

void SqlitePreferenceStore::SetInt(std::string_view key, int value) {
  cache_.SetInt(key, value);
  MarkDirty(key);
}

float SqlitePreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
  return cache_.GetFloat(key, defaultValue);
}

void SqlitePreferenceStore::SetFloat(std::string_view key, float value) {
  cache_.SetFloat(key, value);
  MarkDirty(key);
}

std::string SqlitePreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
  return cache_.GetString(key, defaultValue);
}

void SqlitePreferenceStore::SetString(std::string_view key, std::string_view value) {
  cache_.SetString(key, value);
  MarkDirty(key);
}

bool SqlitePreferenceStore::HasKey(std::string_view key) const { return cache_.HasKey(key); }

void SqlitePreferenceStore::DeleteKey(std::string_view key) {
  cache_.DeleteKey(key);
  // Marked even when the cache lacks the key, so a row that Load left unread is deleted too.
  MarkDirty(key);
}

void SqlitePreferenceStore::DeleteAll() {
  cache_.DeleteAll();
  // The full wipe covers earlier changes. After SetInt("a", 1), DeleteAll, SetInt("b", 2), dirty_
  // holds only b, and Save empties the table, then inserts b.
  dirty_.clear();
  cleared_ = true;
}

bool SqlitePreferenceStore::Save() {
  if (!db_) return false;
  if (!cleared_ && dirty_.empty()) return true;
  try {
    // An exception before the commit rolls the transaction back, so the file keeps its former
    // rows.
    SQLite::Transaction transaction(db_->database);
    if (cleared_) db_->database.exec("DELETE FROM prefs");
    SQLite::Statement upsert(db_->database,
                             "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?, ?, ?)");
    SQLite::Statement erase(db_->database, "DELETE FROM prefs WHERE key = ?");
    for (const std::string& key : dirty_) {
      if (const PreferenceValue* value = cache_.Find(key)) {
        upsert.bind(1, key);
        upsert.bind(2, kTypeNames[value->index()]);
        BindValue(upsert, 3, *value);
        upsert.exec();
        // SQLite refuses new bindings on a stepped statement until it is reset.
        upsert.reset();
      } else {
        erase.bind(1, key);
        erase.exec();
        erase.reset();
      }
    }
    transaction.commit();
  } catch (const std::exception& e) {
    problem_ = std::string("save failed (") + e.what() + ")";
    Log().Line("preferences ", file_.string(), ": ", problem_);
    return false;
  }
  // Cleared only after the commit, so a failed Save can be repeated, with the values the cache
  // holds by then.
  dirty_.clear();
  cleared_ = false;
  return true;
}

}  // namespace engine
