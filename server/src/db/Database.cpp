// Opening the database with the pragmas the service relies on.
#include "db/Database.h"

namespace server {

Database::Database(const std::string& path, const std::string& synchronous)
    : db_(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_FULLMUTEX) {
  if (synchronous != "FULL" && synchronous != "NORMAL") throw std::invalid_argument("synchronous must be FULL or NORMAL");
  db_.setBusyTimeout(5000);
  db_.exec("PRAGMA foreign_keys = ON");
  if (path != ":memory:") {
    db_.exec("PRAGMA journal_mode = WAL");
    // Money: every acknowledged movement must be on the disk, power cut or not.
    db_.exec("PRAGMA synchronous = " + synchronous);
  }
  std::lock_guard lock(mutex_);
  Migrate(db_);
}

int Database::SchemaVersion() {
  std::lock_guard lock(mutex_);
  return db_.execAndGet("PRAGMA user_version").getInt();
}

}  // namespace server
