// The SQLite engine: one file (or memory), one connection, BEGIN IMMEDIATE per request.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include "db/Database.h"

namespace server {
namespace {

// Unless told otherwise before its first use, SQLite counts every allocation under one
// process-wide lock, and readers on several threads queue on it. (Too late once something else
// in the process has used SQLite: then the call is refused and nothing changes.)
const std::string& BeforeFirstOpen(const std::string& path) {
  static const bool once = [] { return sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK; }();
  (void)once;
  return path;
}

class SqliteCursor final : public Cursor {
 public:
  SqliteCursor(SQLite::Database& db, const std::string& sql, const std::vector<Arg>& args) : st_(db, sql) {
    for (std::size_t i = 0; i < args.size(); ++i) {
      const int at = static_cast<int>(i + 1);
      std::visit(
          [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) st_.bind(at);
            else if constexpr (std::is_same_v<T, long long>) st_.bind(at, static_cast<std::int64_t>(v));
            else if constexpr (std::is_same_v<T, Blob>) st_.bind(at, v.bytes.data(), static_cast<int>(v.bytes.size()));
            else st_.bind(at, v);
          },
          args[i]);
    }
  }
  bool Next() override { return st_.executeStep(); }
  bool IsNull(int col) const override { return Col(col).isNull(); }
  long long Int(int col) const override { return Col(col).getInt64(); }
  double Real(int col) const override { return Col(col).getDouble(); }
  std::string Text(int col) const override { return Col(col).getString(); }

 private:
  SQLite::Column Col(int col) const { return st_.getColumn(col); }
  mutable SQLite::Statement st_;
};

class SqliteEngine final : public Engine {
 public:
  SqliteEngine(const std::string& path, const std::string& synchronous)
      : path_(BeforeFirstOpen(path)), db_(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_FULLMUTEX) {
    if (synchronous != "FULL" && synchronous != "NORMAL") throw std::invalid_argument("synchronous must be FULL or NORMAL");
    db_.setBusyTimeout(5000);
    db_.exec("PRAGMA foreign_keys = ON");
    if (path != ":memory:") {
      db_.exec("PRAGMA journal_mode = WAL");
      // Money: every acknowledged movement must be on the disk, power cut or not.
      db_.exec("PRAGMA synchronous = " + synchronous);
    }
  }

  std::unique_ptr<Cursor> Run(const std::string& sql, const std::vector<Arg>& args) override {
    return std::make_unique<SqliteCursor>(db_, sql, args);
  }
  void exec(const std::string& sql) override { db_.exec(sql); }
  long long getLastInsertRowid() override { return db_.getLastInsertRowid(); }
  const char* engine() const override { return "sqlite"; }

  void Begin() override { db_.exec("BEGIN IMMEDIATE"); }
  void Commit() override { db_.exec("COMMIT"); }
  void Rollback() noexcept override {
    try {
      db_.exec("ROLLBACK");
    } catch (...) {
    }
  }
  int SchemaVersion() override { return db_.execAndGet("PRAGMA user_version").getInt(); }

  // A file in WAL mode lets readers see the last commits while a write goes on; a private
  // in-memory database is one connection's alone.
  std::unique_ptr<Engine> OpenReader() override {
    if (path_ == ":memory:" || path_.empty()) return nullptr;
    return std::unique_ptr<Engine>(new SqliteEngine(path_, ReaderTag{}));
  }
  void BeginRead() override { db_.exec("BEGIN"); }
  bool Idle() override { return sqlite3_get_autocommit(db_.getHandle()) != 0; }
  void Migrate(const std::vector<const char*>& migrations) override {
    for (int v = SchemaVersion(); v < static_cast<int>(migrations.size()); ++v) {
      Begin();
      try {
        db_.exec(migrations[static_cast<std::size_t>(v)]);
        db_.exec("PRAGMA user_version = " + std::to_string(v + 1));
        Commit();
      } catch (...) {
        Rollback();
        throw;
      }
    }
  }

 private:
  struct ReaderTag {};
  // Read-only, and used by one thread at a time, so without SQLite's own locking.
  SqliteEngine(const std::string& path, ReaderTag)
      : path_(BeforeFirstOpen(path)), db_(path, SQLite::OPEN_READONLY | SQLite::OPEN_NOMUTEX) {
    db_.setBusyTimeout(5000);
  }

  const std::string path_;
  SQLite::Database db_;
};

}  // namespace

std::unique_ptr<Engine> OpenSqlite(const std::string& path, const std::string& synchronous) {
  return std::make_unique<SqliteEngine>(path, synchronous);
}

}  // namespace server
