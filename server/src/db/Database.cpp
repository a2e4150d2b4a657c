// Opening the database with the pragmas the service relies on.
#include "db/Database.h"

namespace server {

Database::Database(const std::string& path)
    : db_(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_FULLMUTEX) {
  db_.setBusyTimeout(5000);
  db_.exec("PRAGMA foreign_keys = ON");
  if (path != ":memory:") {
    db_.exec("PRAGMA journal_mode = WAL");
    db_.exec("PRAGMA synchronous = NORMAL");
  }
  std::lock_guard lock(mutex_);
  Migrate(db_);
}

int Database::SchemaVersion() {
  std::lock_guard lock(mutex_);
  return db_.execAndGet("PRAGMA user_version").getInt();
}

}  // namespace server
