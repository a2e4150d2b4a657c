// The service's database: one engine (a SQLite file, or a PostgreSQL server shared by several
// nodes), one transaction per call, schema migrated on open; reads, where the engine can, on
// connections of their own beside the writer.
#pragma once

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "db/Store.h"

namespace server {

// A refusal of the request: its transaction is rolled back and the player sees the message.
struct Refusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// What an engine adds to a connection: transactions and the schema's version.
class Engine : public Db {
 public:
  // Opens a write transaction that no other writer, in this process or on another node,
  // overlaps until Commit or Rollback.
  virtual void Begin() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() noexcept = 0;
  // Migrations applied so far.
  virtual int SchemaVersion() = 0;
  // Applies the migrations past the stored version, each in its own transaction; several
  // processes opening one database at once apply each migration once.
  virtual void Migrate(const std::vector<const char*>& migrations) = 0;

  // Another connection to the same store for reads only, used by one thread at a time; nullptr
  // when the engine has none (then reads take the writer's turn).
  virtual std::unique_ptr<Engine> OpenReader() { return nullptr; }
  // On a reader: a read transaction, a consistent view of the last commits that waits for no
  // writer.
  virtual void BeginRead() { Begin(); }
  // No transaction left open (a reader goes back to the pool only so).
  virtual bool Idle() { return true; }

  // A write-ahead log starts again from its beginning only at a moment when no reader is in it.
  // Reads that overlap without a pause (a busy service) leave no such moment, and the log grew
  // without end. True once it is long enough to be started again while no reader is in it
  // (after a commit, on the writer); RestartLog copies it into the file and starts it afresh.
  virtual bool LogWantsRestart() { return false; }
  virtual void RestartLog() {}
  // Reads did not end in time: the next try comes after as many frames again.
  virtual void PutOffLogRestart() {}

  // The savepoint each write of a group runs in.
  static inline const std::string kSavepoint = "SAVEPOINT grouped_write", kRelease = "RELEASE SAVEPOINT grouped_write",
                                   kRollbackTo = "ROLLBACK TO SAVEPOINT grouped_write";
  // One statement without arguments or rows that runs again and again (an engine may keep it
  // prepared).
  virtual void Control(const std::string& sql) { exec(sql); }
};

// "postgresql://..." or "postgres://..." names a PostgreSQL database; anything else a SQLite file.
bool IsPostgresUrl(const std::string& where);

class Database {
 public:
  // Opens (creating when absent) the SQLite file, a private in-memory database for ":memory:",
  // or a PostgreSQL database by its URL, and brings its schema to the current version.
  // `synchronous` is a SQLite file's fsync level: "FULL" (the default: a commit the player was
  // told of survives a power cut) or "NORMAL" (survives a crash of the process only); a
  // PostgreSQL server keeps its own. Throws std::runtime_error when the store cannot be opened,
  // std::invalid_argument for another level.
  explicit Database(const std::string& where, const std::string& synchronous = "FULL");
  ~Database();

  // Runs f(Db&) inside one write transaction, one caller at a time. When f throws, everything
  // it wrote is rolled back and the exception goes on to the caller. Writes that arrive while
  // one commits are grouped: each runs in a savepoint of its own, one commit (one sync to disk)
  // ends the group, and none returns before that commit is durable.
  template <class F>
  auto Write(F&& f) {
    using R = decltype(f(std::declval<Db&>()));
    if constexpr (std::is_void_v<R>) {
      GroupedWrite job{[&](Db& d) { f(d); }};
      RunGrouped(job);
    } else {
      std::optional<R> out;
      GroupedWrite job{[&](Db& d) { out.emplace(f(d)); }};
      RunGrouped(job);
      return std::move(*out);
    }
  }

  // Runs f(Db&) inside one read transaction on a reader connection from a pool, so reads
  // neither wait for one another nor for a write; a write slipped into f fails. Where the engine
  // has no readers (a private in-memory file, PostgreSQL for now) this is a Write.
  template <class F>
  auto Read(F&& f) {
    Lease lease(*this);
    if (!lease.reader) return Write(std::forward<F>(f));
    Transaction tx(*lease.reader, /*read=*/true);
    return RunAndCommit(tx, f);
  }

  int SchemaVersion();
  // Writes waiting for a group to take them (for tests and monitoring).
  std::size_t WaitingWrites();
  // "sqlite" or "postgresql".
  const char* engine() const { return engine_->engine(); }

 private:
  struct Transaction {
    explicit Transaction(Engine& e, bool read = false) : engine(e) {
      if (read) {
        engine.BeginRead();
      } else {
        engine.Begin();
      }
    }
    ~Transaction() {
      if (!done) engine.Rollback();
    }
    void Commit() {
      engine.Commit();
      done = true;
    }
    Engine& engine;
    bool done = false;
  };
  template <class F>
  static auto RunAndCommit(Transaction& tx, F& f) {
    Db& db = tx.engine;
    if constexpr (std::is_void_v<decltype(f(db))>) {
      f(db);
      tx.Commit();
    } else {
      auto result = f(db);
      tx.Commit();
      return result;
    }
  }
  // A reader for the length of one Read, given back to the pool after it.
  struct Lease {
    explicit Lease(Database& owner) : owner(owner), reader(owner.TakeReader()) {}
    ~Lease() { owner.GiveBack(std::move(reader)); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Database& owner;
    std::unique_ptr<Engine> reader;
  };
  // One caller's write waiting for its group's commit.
  struct GroupedWrite {
    std::function<void(Db&)> run;
    std::exception_ptr error;
    bool done = false;
  };
  void RunGrouped(GroupedWrite& job);
  // Runs the group and commits it; writes that wait by then join it (appended to `group`).
  void CommitGroup(std::vector<GroupedWrite*>& group);
  bool JoinPending(std::vector<GroupedWrite*>& group);
  void LookAfterLog();

  std::unique_ptr<Engine> TakeReader();
  void GiveBack(std::unique_ptr<Engine> reader);

  std::mutex mutex_;  // the writer connection
  std::unique_ptr<Engine> engine_;
  std::mutex groupMutex_;
  std::condition_variable groupDone_;
  std::vector<GroupedWrite*> pending_;  // writes waiting for the next group
  bool leading_ = false;                // a caller is running a group now
  // Called by the group's leader with the writer held: new reads wait while the ones under way
  // end (for a bounded time), then the log starts again.
  void RestartLogBetweenReads();

  std::mutex readersMutex_;
  std::vector<std::unique_ptr<Engine>> readers_;  // idle ones
  std::size_t reading_ = 0;     // reads under way
  bool holdReads_ = false;      // new reads wait: the log is being started again
  std::condition_variable readsEnded_, readsMayGo_;
};

// The schema's migrations, in order, in the SQLite dialect (the PostgreSQL engine translates).
const std::vector<const char*>& SchemaMigrations();

// The engines.
std::unique_ptr<Engine> OpenSqlite(const std::string& path, const std::string& synchronous);
std::unique_ptr<Engine> OpenPostgres(const std::string& url);

}  // namespace server
