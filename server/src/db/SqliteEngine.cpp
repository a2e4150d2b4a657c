// The SQLite engine: one file (or memory), one connection, BEGIN IMMEDIATE per request.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <pthread.h>
#include <sqlite3.h>

#include <chrono>
#include <new>
#include <stdexcept>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "db/Database.h"
#include "db/GatheredLog.h"

// SQLite's locks, as plain pthread mutexes that try for a while before they sleep. Every read
// transaction takes the file's shared-memory lock for a few microseconds; with the library's
// own mutexes, a reader that found it taken slept and paid a wake-up many times longer than the
// wait (perf: readers on four threads asleep in the read transaction's start).
struct sqlite3_mutex {
  pthread_mutex_t lock;
};

namespace server {
namespace {

constexpr int kFirstStaticMutex = SQLITE_MUTEX_STATIC_MAIN;
constexpr int kStaticMutexes = 16;  // the library's static ids, with room to spare
sqlite3_mutex g_staticMutexes[kStaticMutexes];

int SpinMutexInit() {
  for (auto& m : g_staticMutexes) pthread_mutex_init(&m.lock, nullptr);
  return SQLITE_OK;
}
int SpinMutexEnd() { return SQLITE_OK; }
sqlite3_mutex* SpinMutexAlloc(int type) {
  if (type == SQLITE_MUTEX_FAST || type == SQLITE_MUTEX_RECURSIVE) {
    // Not sqlite3_malloc: the library allocates its first mutex while it starts, before that works.
    auto* m = new (std::nothrow) sqlite3_mutex;
    if (!m) return nullptr;
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    if (type == SQLITE_MUTEX_RECURSIVE) pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&m->lock, &attr);
    pthread_mutexattr_destroy(&attr);
    return m;
  }
  const int at = type - kFirstStaticMutex;
  return at >= 0 && at < kStaticMutexes ? &g_staticMutexes[at] : nullptr;
}
void SpinMutexFree(sqlite3_mutex* m) {
  pthread_mutex_destroy(&m->lock);
  delete m;
}
void SpinMutexEnter(sqlite3_mutex* m) {
  if (pthread_mutex_trylock(&m->lock) == 0) return;
  const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(20);
  do {
    for (int i = 0; i < 32; ++i) {
      if (pthread_mutex_trylock(&m->lock) == 0) return;
    }
  } while (std::chrono::steady_clock::now() < until);
  pthread_mutex_lock(&m->lock);
}
int SpinMutexTry(sqlite3_mutex* m) { return pthread_mutex_trylock(&m->lock) == 0 ? SQLITE_OK : SQLITE_BUSY; }
void SpinMutexLeave(sqlite3_mutex* m) { pthread_mutex_unlock(&m->lock); }
int SpinMutexHeld(sqlite3_mutex*) { return 1; }  // asked by debug builds of the library only
int SpinMutexNotheld(sqlite3_mutex*) { return 1; }

// Settings SQLite takes only before its first use (later the calls are refused and nothing
// changes): the locks above, and no allocation count, which it keeps under one process-wide
// lock that readers on several threads queue on.
const std::string& BeforeFirstOpen(const std::string& path) {
  static const bool once = [] {
    static const sqlite3_mutex_methods spinning{SpinMutexInit,  SpinMutexEnd,   SpinMutexAlloc,
                                                SpinMutexFree,  SpinMutexEnter, SpinMutexTry,
                                                SpinMutexLeave, SpinMutexHeld,  SpinMutexNotheld};
    const bool mutexes = sqlite3_config(SQLITE_CONFIG_MUTEX, &spinning) == SQLITE_OK;
    return sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK && mutexes;
  }();
  (void)once;
  return path;
}

[[noreturn]] void SqliteFailed(sqlite3* db) { throw std::runtime_error(sqlite3_errmsg(db)); }

// A connection's prepared statements, kept by their text: a request runs the same few dozen
// statements again and again, and preparing one costs more than running it. A statement still
// stepping when its text comes again (a query nested in its own loop) gets a fresh one.
class StatementCache {
 public:
  explicit StatementCache(sqlite3* db) : db_(db) {}
  ~StatementCache() {
    for (auto& [sql, entry] : cached_) sqlite3_finalize(entry.stmt);
  }
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;

  // A statement ready to bind, and the mark that lends it out (nullptr: one of its own, not
  // kept). Give both back to Release when done.
  std::pair<sqlite3_stmt*, bool*> Take(const std::string& sql) {
    auto it = cached_.find(sql);
    if (it != cached_.end() && !it->second.busy) {
      it->second.busy = true;
      return {it->second.stmt, &it->second.busy};
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
      sqlite3_finalize(stmt);
      SqliteFailed(db_);
    }
    if (!stmt) throw std::runtime_error("empty statement");
    // Texts built with values in them would grow the cache without end: past the bound, not kept.
    if (it != cached_.end() || cached_.size() >= kMaxCached) return {stmt, nullptr};
    Entry& entry = cached_.emplace(sql, Entry{stmt, true}).first->second;
    return {stmt, &entry.busy};
  }

  static void Release(sqlite3_stmt* stmt, bool* lent) noexcept {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (lent) *lent = false;
    else sqlite3_finalize(stmt);
  }

 private:
  static constexpr std::size_t kMaxCached = 256;
  struct Entry {
    sqlite3_stmt* stmt;
    bool busy;
  };
  sqlite3* db_;
  std::unordered_map<std::string, Entry> cached_;
};

class SqliteCursor final : public Cursor {
 public:
  SqliteCursor(StatementCache& cache, sqlite3* db, const std::string& sql, const std::vector<Arg>& args)
      : db_(db) {
    std::tie(st_, lent_) = cache.Take(sql);
    try {
      for (std::size_t i = 0; i < args.size(); ++i) Bind(static_cast<int>(i + 1), args[i]);
    } catch (...) {
      StatementCache::Release(st_, lent_);
      throw;
    }
  }
  ~SqliteCursor() override { StatementCache::Release(st_, lent_); }
  SqliteCursor(const SqliteCursor&) = delete;
  SqliteCursor& operator=(const SqliteCursor&) = delete;

  bool Next() override {
    if (done_) throw std::runtime_error("statement already ran to its end");
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) return row_ = true;
    row_ = false;
    if (rc == SQLITE_DONE) {
      done_ = true;
      return false;
    }
    SqliteFailed(db_);
  }
  bool IsNull(int col) const override { return sqlite3_column_type(st_, At(col)) == SQLITE_NULL; }
  long long Int(int col) const override { return sqlite3_column_int64(st_, At(col)); }
  double Real(int col) const override { return sqlite3_column_double(st_, At(col)); }
  // The bytes as stored (a number as its text), not cut at a NUL.
  std::string Text(int col) const override {
    const int at = At(col);
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(st_, at));
    const int size = sqlite3_column_bytes(st_, at);
    return bytes ? std::string(bytes, static_cast<std::size_t>(size)) : std::string();
  }

 private:
  void Bind(int at, const Arg& arg) {
    const int rc = std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::nullptr_t>) return sqlite3_bind_null(st_, at);
          else if constexpr (std::is_same_v<T, long long>) return sqlite3_bind_int64(st_, at, v);
          else if constexpr (std::is_same_v<T, double>) return sqlite3_bind_double(st_, at, v);
          else if constexpr (std::is_same_v<T, Blob>)
            return sqlite3_bind_blob(st_, at, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_TRANSIENT);
          else return sqlite3_bind_text(st_, at, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        },
        arg);
    if (rc != SQLITE_OK) SqliteFailed(db_);
  }
  int At(int col) const {
    if (!row_) throw std::runtime_error("no row to read a column from");
    if (col < 0 || col >= sqlite3_column_count(st_)) throw std::out_of_range("no such column");
    return col;
  }
  sqlite3* db_;
  sqlite3_stmt* st_ = nullptr;
  bool* lent_ = nullptr;
  bool row_ = false;
  bool done_ = false;
};

class SqliteEngine final : public Engine {
 public:
  SqliteEngine(const std::string& path, const std::string& synchronous)
      : path_(BeforeFirstOpen(path)),
        // A writer that syncs at every commit may gather its log's writes (db/GatheredLog.h).
        db_(path.c_str(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_FULLMUTEX, 0,
            synchronous == "FULL" ? GatheredLogVfs() : nullptr) {
    if (synchronous != "FULL" && synchronous != "NORMAL") throw std::invalid_argument("synchronous must be FULL or NORMAL");
    db_.setBusyTimeout(kBusyMillis);
    db_.exec("PRAGMA foreign_keys = ON");
    if (path != ":memory:") {
      db_.exec("PRAGMA journal_mode = WAL");
      // Money: every acknowledged movement must be on the disk, power cut or not.
      db_.exec("PRAGMA synchronous = " + synchronous);
      sqlite3_wal_hook(db_.getHandle(), &SqliteEngine::AfterCommit, this);
    }
  }

  // The library's own checkpoint after a commit (it copies what no reader still needs and waits
  // for nobody), and the log's length kept for LogWantsRestart.
  static constexpr int kCheckpointFrames = 1000, kRestartFrames = 4000;
  static int AfterCommit(void* self, sqlite3* db, const char* name, int frames) {
    static_cast<SqliteEngine*>(self)->logFrames_ = frames;
    if (frames >= kCheckpointFrames) sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    // The commit stands whatever the checkpoint gave.
    return SQLITE_OK;
  }
  bool LogWantsRestart() override { return logFrames_ >= restartAt_; }
  void RestartLog() override {
    // No reader of ours is in the log now; one of another process would make this wait, so it
    // does not wait at all, and the next try comes after as many frames again.
    sqlite3* db = db_.getHandle();
    sqlite3_busy_timeout(db, 0);
    const int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
    sqlite3_busy_timeout(db, kBusyMillis);
    if (rc == SQLITE_OK) restartAt_ = kRestartFrames;
    else PutOffLogRestart();
  }
  void PutOffLogRestart() override { restartAt_ = logFrames_ + kRestartFrames; }

  std::unique_ptr<Cursor> Run(const std::string& sql, const std::vector<Arg>& args) override {
    return std::make_unique<SqliteCursor>(statements_, db_.getHandle(), sql, args);
  }
  void exec(const std::string& sql) override { db_.exec(sql); }
  long long getLastInsertRowid() override { return db_.getLastInsertRowid(); }
  const char* engine() const override { return "sqlite"; }

  // Transaction statements from the cache too: every request runs two of them.
  void Begin() override { Step(kBeginImmediate); }
  void Commit() override { Step(kCommit); }
  void Rollback() noexcept override {
    try {
      Step(kRollback);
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
  void BeginRead() override { Step(kBegin); }
  void Control(const std::string& sql) override { Step(sql); }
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
    db_.setBusyTimeout(kBusyMillis);
    // Every commit empties a reader's page cache, so beside writes each read fetched all its
    // pages again, a system call and a copy each; mapped, the file's pages are read in place
    // (those still in the log are not). A mapping turns a file cut short under it into a crash:
    // the store never cuts its file (no vacuum).
    db_.exec("PRAGMA mmap_size = 1073741824");
  }

  void Step(const std::string& sql) { SqliteCursor(statements_, db_.getHandle(), sql, {}).Next(); }
  static inline const std::string kBegin = "BEGIN", kBeginImmediate = "BEGIN IMMEDIATE", kCommit = "COMMIT",
                                   kRollback = "ROLLBACK";

  static constexpr int kBusyMillis = 5000;
  const std::string path_;
  int logFrames_ = 0;  // in the log after the last commit
  int restartAt_ = kRestartFrames;
  SQLite::Database db_;
  StatementCache statements_{db_.getHandle()};  // finalized before the connection closes
};

}  // namespace

std::unique_ptr<Engine> OpenSqlite(const std::string& path, const std::string& synchronous) {
  return std::make_unique<SqliteEngine>(path, synchronous);
}

}  // namespace server
