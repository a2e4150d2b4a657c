// The service's SQLite database: one connection, one transaction per call, schema migrated on open.
#pragma once

#include <cstdint>
#include <mutex>
#include <type_traits>
#include <stdexcept>
#include <string>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace server {

// A refusal of the request: its transaction is rolled back and the player sees the message.
struct Refusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Database {
 public:
  // Opens (creating when absent) the file, or a private in-memory database for ":memory:",
  // and brings its schema to the current version. `synchronous` is the file's fsync level:
  // "FULL" (the default: a commit the player was told of survives a power cut) or "NORMAL"
  // (survives a crash of the process only). Throws SQLite::Exception, or std::invalid_argument
  // for another level.
  explicit Database(const std::string& path, const std::string& synchronous = "FULL");

  // Runs f(SQLite::Database&) inside BEGIN IMMEDIATE ... COMMIT, one caller at a time. When f
  // throws, everything it wrote is rolled back and the exception goes on to the caller.
  template <class F>
  auto Write(F&& f) {
    std::lock_guard lock(mutex_);
    Transaction tx(db_, "BEGIN IMMEDIATE");
    if constexpr (std::is_void_v<decltype(f(db_))>) {
      f(db_);
      tx.Commit();
    } else {
      auto result = f(db_);
      tx.Commit();
      return result;
    }
  }

  int SchemaVersion();

 private:
  struct Transaction {
    Transaction(SQLite::Database& db, const char* begin) : db_(db) { db_.exec(begin); }
    ~Transaction() {
      if (!done_) {
        try {
          db_.exec("ROLLBACK");
        } catch (...) {
        }
      }
    }
    void Commit() {
      db_.exec("COMMIT");
      done_ = true;
    }
    SQLite::Database& db_;
    bool done_ = false;
  };

  std::mutex mutex_;
  SQLite::Database db_;
};

// Small helpers over prepared statements.
template <class T>
void BindArg(SQLite::Statement& st, int i, const T& v) {
  if constexpr (std::is_same_v<T, long long>) {
    st.bind(i, static_cast<std::int64_t>(v));
  } else {
    st.bind(i, v);
  }
}

// Binds each argument in order (texts, integers, doubles) and steps once.
template <class... Args>
void Exec(SQLite::Database& db, const char* sql, const Args&... args) {
  SQLite::Statement st(db, sql);
  int i = 1;
  (BindArg(st, i++, args), ...);
  st.exec();
}

template <class... Args>
SQLite::Statement Query(SQLite::Database& db, const char* sql, const Args&... args) {
  SQLite::Statement st(db, sql);
  int i = 1;
  (BindArg(st, i++, args), ...);
  return st;
}

// Applies the schema migrations in order (the database's user_version counts them).
void Migrate(SQLite::Database& db);

}  // namespace server
