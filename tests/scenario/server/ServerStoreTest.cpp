// The SQLite store's statements on a real file: a connection keeps its prepared statements, so
// what one run leaves behind (rows half read, bound values, a failure) must not reach the next.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <tuple>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "api/RoomMoney.h"
#include "db/Database.h"
#include "ledger/Ledger.h"
#include "testsupport/TempDir.h"

namespace {

using server::Database;
using server::Db;

class StoreStatements : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = std::make_unique<Database>((dir_.path() / "store.db").string());
    db_->Write([](Db& d) {
      d.exec("CREATE TABLE notes (k INTEGER PRIMARY KEY, v TEXT)");
      for (int k = 1; k <= 3; ++k) server::Exec(d, "INSERT INTO notes (k, v) VALUES (?, ?)", k, "n" + std::to_string(k));
    });
  }
  // Every key in order, by one statement text the tests share.
  static std::vector<long long> Keys(Db& d) {
    std::vector<long long> out;
    auto st = server::Query(d, "SELECT k FROM notes ORDER BY k");
    while (st.executeStep()) out.push_back(st.getColumn(0).getInt64());
    return out;
  }
  testsupport::TempDir dir_{"vantrelo-store"};
  std::unique_ptr<Database> db_;
};

TEST_F(StoreStatements, TheSameTextInsideItsOwnLoopAndAfterAnAbandonedLoopReadsFromTheStart) {
  for (bool onReader : {false, true}) {
    auto body = [&](Db& d) {
      std::vector<std::vector<long long>> inner;
      auto outer = server::Query(d, "SELECT k FROM notes ORDER BY k");
      std::vector<long long> seen;
      while (outer.executeStep() && seen.size() < 10) {  // bounded: a shared statement would loop
        seen.push_back(outer.getColumn(0).getInt64());
        inner.push_back(Keys(d));
      }
      EXPECT_EQ(seen, (std::vector<long long>{1, 2, 3}));
      for (const auto& keys : inner) EXPECT_EQ(keys, (std::vector<long long>{1, 2, 3}));
      {
        auto half = server::Query(d, "SELECT k FROM notes ORDER BY k");
        ASSERT_TRUE(half.executeStep());
        ASSERT_TRUE(half.executeStep());
      }
      EXPECT_EQ(Keys(d), (std::vector<long long>{1, 2, 3}));
    };
    SCOPED_TRACE(onReader ? "reader" : "writer");
    if (onReader) db_->Read(body);
    else db_->Write(body);
  }
}

TEST_F(StoreStatements, AValueBoundInOneRunNeverReachesTheNext) {
  db_->Write([](Db& d) {
    server::Exec(d, "UPDATE notes SET v = ? WHERE k = 1 OR k = 2", "kept");
    server::Exec(d, "UPDATE notes SET v = ? WHERE k = 2", "gone");
    // The same text with its value left unbound: NULL, not the "gone" of the run before.
    server::Statement(d, "UPDATE notes SET v = ? WHERE k = 2").exec();
  });
  db_->Read([](Db& d) {
    auto st = server::Query(d, "SELECT k, v FROM notes ORDER BY k");
    std::vector<std::string> values;
    while (st.executeStep()) values.push_back(st.getColumn(1).isNull() ? "NULL" : st.getColumn(1).getString());
    EXPECT_EQ(values, (std::vector<std::string>{"kept", "NULL", "n3"}));
  });
}

TEST_F(StoreStatements, AFailedStatementRollsBackAndRunsAgainCleanly) {
  EXPECT_THROW(db_->Write([](Db& d) {
    server::Exec(d, "INSERT INTO notes (k, v) VALUES (?, ?)", 4, "four");
    server::Exec(d, "INSERT INTO notes (k, v) VALUES (?, ?)", 1, "twice");  // taken key
  }),
               std::runtime_error);
  // A refusal after a row was written takes that row back just the same.
  EXPECT_THROW(db_->Write([](Db& d) {
    server::Exec(d, "INSERT INTO notes (k, v) VALUES (?, ?)", 5, "five");
    throw server::Refusal("refused after its insert");
  }),
               server::Refusal);
  // A reader's statements were prepared before this write: they still see its commit.
  EXPECT_EQ(db_->Read([](Db& d) { return Keys(d); }), (std::vector<long long>{1, 2, 3}));
  db_->Write([](Db& d) { server::Exec(d, "INSERT INTO notes (k, v) VALUES (?, ?)", 4, "four"); });
  EXPECT_EQ(db_->Read([](Db& d) { return Keys(d); }), (std::vector<long long>{1, 2, 3, 4}));
}

TEST_F(StoreStatements, ReadingPastTheLastRowOrABadColumnIsAnError) {
  db_->Read([](Db& d) {
    auto st = server::Query(d, "SELECT k FROM notes WHERE k = ?", 2);
    ASSERT_TRUE(st.executeStep());
    EXPECT_THROW(st.getColumn(1).getInt64(), std::out_of_range);
    EXPECT_FALSE(st.executeStep());
    EXPECT_THROW(st.getColumn(0).getInt64(), std::runtime_error);
    EXPECT_THROW(st.executeStep(), std::runtime_error);
  });
  EXPECT_THROW(db_->Read([](Db& d) { return server::Query(d, "SELECT nothing FROM nowhere").executeStep(); }),
               std::runtime_error);
}

}  // namespace

namespace {

// Money-like writes from many threads at once: each moves one unit from a purse into a ledger
// row; every seventh is refused after its row was written, and must leave no trace.
class GroupedWrites : public ::testing::Test {
 protected:
  static constexpr int kThreads = 8;
  static constexpr int kEach = 60;
  static void MakeTables(Database& db) {
    db.Write([](Db& d) {
      d.exec("CREATE TABLE purse (id INTEGER PRIMARY KEY, balance INTEGER NOT NULL CHECK (balance >= 0))");
      d.exec("CREATE TABLE moves (id TEXT PRIMARY KEY, amount INTEGER NOT NULL)");
      d.exec("INSERT INTO purse (id, balance) VALUES (1, 100000)");
    });
  }
  // One movement; false when it was refused by design.
  static bool Move(Database& db, const std::string& id, bool refuse) {
    try {
      db.Write([&](Db& d) {
        server::Exec(d, "INSERT INTO moves (id, amount) VALUES (?, 1)", id);
        server::Exec(d, "UPDATE purse SET balance = balance - 1 WHERE id = 1");
        if (refuse) throw server::Refusal("refused mid-write");
      });
      return true;
    } catch (const server::Refusal&) {
      return false;
    }
  }
  testsupport::TempDir dir_{"vantrelo-group"};
};

TEST_F(GroupedWrites, ConcurrentWritesWithRefusalsAmongThemLeaveExactBalancesAndLedger) {
  Database db((dir_.path() / "money.db").string());
  MakeTables(db);
  std::atomic<int> done{0}, refused{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        const bool refuse = (t * kEach + i) % 7 == 3;
        const bool ok = Move(db, std::to_string(t) + "-" + std::to_string(i), refuse);
        EXPECT_EQ(ok, !refuse);
        (ok ? done : refused)++;
        // A repeated id is a failing statement, not a refusal: it fails alone too.
        if (i % 20 == 0 && ok) {
          EXPECT_THROW(Move(db, std::to_string(t) + "-" + std::to_string(i), false), std::runtime_error);
        }
      }
    });
  for (auto& th : threads) th.join();
  const auto [balance, rows, sum] = db.Read([](Db& d) {
    auto p = server::Query(d, "SELECT balance FROM purse WHERE id = 1");
    p.executeStep();
    auto m = server::Query(d, "SELECT COUNT(*), COALESCE(SUM(amount), 0) FROM moves");
    m.executeStep();
    return std::tuple{p.getColumn(0).getInt64(), m.getColumn(0).getInt64(), m.getColumn(1).getInt64()};
  });
  EXPECT_EQ(refused.load(), (kThreads * kEach + 3) / 7);
  EXPECT_EQ(rows, done.load());
  EXPECT_EQ(sum, done.load());
  EXPECT_EQ(balance, 100000 - done.load());
}

// Writes that come while a group runs join it before its commit: one commit (one sync) for all,
// and a refusal among them still undoes only itself, even after a first write that ran alone.
TEST_F(GroupedWrites, WritesThatComeWhileAGroupRunsShareItsCommit) {
  const std::string file = (dir_.path() / "joined.db").string();
  Database db(file);
  MakeTables(db);
  // Another connection: what it sees is what has been committed.
  sqlite3* watcher = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &watcher, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  auto committed = [&](const char* id) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(watcher, "SELECT 1 FROM moves WHERE id = ?", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, id, -1, SQLITE_TRANSIENT);
    const bool found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    return found;
  };
  std::atomic<bool> firstRunning{false};
  std::thread first([&] {
    db.Write([&](Db& d) {
      server::Exec(d, "INSERT INTO moves (id, amount) VALUES ('first', 1)");
      firstRunning = true;
      // Held until the two others wait for a group (bounded, so a fault fails instead of hanging).
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (db.WaitingWrites() < 2 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    });
  });
  while (!firstRunning) std::this_thread::yield();
  std::thread refused([&] { EXPECT_FALSE(Move(db, "refused", true)); });
  bool firstCommittedBeforeSecond = true;
  std::thread second([&] {
    db.Write([&](Db& d) {
      firstCommittedBeforeSecond = committed("first");
      server::Exec(d, "INSERT INTO moves (id, amount) VALUES ('second', 1)");
    });
  });
  first.join();
  refused.join();
  second.join();
  EXPECT_FALSE(firstCommittedBeforeSecond) << "the writes that waited had a commit of their own";
  EXPECT_TRUE(committed("first"));
  EXPECT_TRUE(committed("second"));
  EXPECT_FALSE(committed("refused"));
  EXPECT_EQ(db.Read([](Db& d) {
    auto st = server::Query(d, "SELECT balance FROM purse WHERE id = 1");
    st.executeStep();
    return st.getColumn(0).getInt64();
  }),
            100000) << "the refused write's debit is undone";
  sqlite3_close(watcher);
}

// A process writing from several threads is killed with SIGKILL mid-load: every write it had
// been answered for is in the file afterwards.
TEST_F(GroupedWrites, AKilledWriterLosesNoAnsweredWrite) {
  const std::string file = (dir_.path() / "killed.db").string();
  {
    Database db(file);
    MakeTables(db);
  }
  int answers[2];
  ASSERT_EQ(pipe(answers), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(answers[0]);
    Database db(file);
    std::mutex out;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        for (int i = 0;; ++i) {
          const std::string id = std::to_string(t) + "-" + std::to_string(i);
          if (!Move(db, id, false)) continue;
          const std::string line = id + "\n";
          std::lock_guard lock(out);
          if (write(answers[1], line.data(), line.size()) < 0) _exit(1);
        }
      });
    for (auto& th : threads) th.join();
    _exit(0);
  }
  close(answers[1]);
  std::string told;
  char buf[4096];
  while (std::count(told.begin(), told.end(), '\n') < 400) {
    const ssize_t n = read(answers[0], buf, sizeof buf);
    if (n <= 0) break;
    told.append(buf, static_cast<std::size_t>(n));
  }
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  close(answers[0]);
  ASSERT_TRUE(WIFSIGNALED(status));
  std::vector<std::string> ids;
  for (std::size_t at = 0, nl; (nl = told.find('\n', at)) != std::string::npos; at = nl + 1) ids.push_back(told.substr(at, nl - at));
  ASSERT_GE(ids.size(), 400u);
  Database db(file);
  db.Read([&](Db& d) {
    for (const auto& id : ids) {
      auto st = server::Query(d, "SELECT 1 FROM moves WHERE id = ?", id);
      EXPECT_TRUE(st.executeStep()) << "answered but lost: " << id;
    }
    auto p = server::Query(d, "SELECT balance, (SELECT COUNT(*) FROM moves) FROM purse WHERE id = 1");
    p.executeStep();
    EXPECT_EQ(p.getColumn(0).getInt64(), 100000 - p.getColumn(1).getInt64());
  });
}

}  // namespace

namespace {

// Readers on four threads, each starting its next read as soon as the last ends and each read
// taking a while (as a profile read does with its pages to fetch again after every commit),
// beside a writer that keeps committing: some reader is in the log at every moment, yet the log
// must start again from its beginning now and then instead of growing with every commit.
TEST(StoreLog, ReadsWithoutAPauseBesideWritesKeepTheLogBounded) {
  testsupport::TempDir dir("vantrelo-log");
  const std::string file = (dir.path() / "busy.db").string();
  Database db(file, "NORMAL");  // the log's life is the same at either sync level; this one is quicker
  db.Write([](Db& d) { d.exec("CREATE TABLE pages (id INTEGER PRIMARY KEY, data BLOB NOT NULL)"); });
  std::atomic<bool> stop{false};
  std::atomic<long long> reads{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t)
    readers.emplace_back([&] {
      while (!stop) {
        db.Read([](Db& d) {
          server::Query(d, "SELECT MAX(id) FROM pages").executeStep();
          std::this_thread::sleep_for(std::chrono::microseconds(200));
        });
        ++reads;
      }
    });
  // About one log page per commit: some 50 MB of log in all.
  const std::string page(3000, 'p');
  constexpr int kWrites = 12000;
  for (int i = 0; i < kWrites; ++i) {
    db.Write([&](Db& d) {
      server::Statement st(d, "INSERT INTO pages (data) VALUES (?)");
      st.bind(1, page.data(), static_cast<int>(page.size()));
      st.exec();
    });
  }
  stop = true;
  for (auto& r : readers) r.join();
  EXPECT_GT(reads.load(), 0);
  const auto logBytes = std::filesystem::file_size(file + "-wal");
  EXPECT_LT(logBytes, 32u * 1024 * 1024) << "the log grew with the writes: " << logBytes << " bytes";
  EXPECT_EQ(db.Read([](Db& d) {
    auto st = server::Query(d, "SELECT COUNT(*) FROM pages");
    st.executeStep();
    return st.getColumn(0).getInt64();
  }),
            kWrites);
}

}  // namespace

namespace {

// The writer's log is written in one piece per commit and synced on a thread of its own: what
// it wrote must read back exactly, on the writer within its own transaction, on the readers
// after the commit, and from the file by a plain connection afterwards.
std::string Row(int k, std::size_t size) {
  std::string v(size, '\0');
  for (std::size_t i = 0; i < size; ++i) v[i] = static_cast<char>('a' + (k * 7 + static_cast<int>(i)) % 26);
  return v;
}

// A transaction far past the writer's page cache (its pages go to the log before the commit,
// and come back from there), rewriting its own first rows, then many one-row commits each read
// at once by a reader.
TEST(GatheredLog, ABigTransactionAndManySmallOnesReadBackExactlyEverywhere) {
  testsupport::TempDir dir{"vantrelo-gathered"};
  const std::string file = (dir.path() / "log.db").string();
  constexpr int kBig = 3000, kSmall = 300;
  constexpr std::size_t kSize = 3000;  // some 9 MB in the one transaction: beyond any one piece
  {
    Database db(file);
    db.Write([](Db& d) { d.exec("CREATE TABLE rows (k INTEGER PRIMARY KEY, v BLOB NOT NULL)"); });
    db.Write([&](Db& d) {
      d.exec("PRAGMA cache_size = 20");
      for (int k = 0; k < kBig; ++k) {
        const std::string v = Row(k, kSize);
        server::Statement st(d, "INSERT INTO rows (k, v) VALUES (?, ?)");
        st.bind(1, static_cast<long long>(k));
        st.bind(2, v.data(), static_cast<int>(v.size()));
        st.exec();
      }
      for (int k = 0; k < 100; ++k) {
        const std::string v = Row(k + 1, kSize);
        server::Statement st(d, "UPDATE rows SET v = ? WHERE k = ?");
        st.bind(1, v.data(), static_cast<int>(v.size()));
        st.bind(2, static_cast<long long>(k));
        st.exec();
      }
      auto st = server::Query(d, "SELECT k, v FROM rows ORDER BY k");
      int seen = 0;
      while (st.executeStep()) {
        const int k = static_cast<int>(st.getColumn(0).getInt64());
        ASSERT_EQ(st.getColumn(1).getString(), Row(k < 100 ? k + 1 : k, kSize)) << "row " << k << " inside its transaction";
        ++seen;
      }
      EXPECT_EQ(seen, kBig);
    });
    for (int k = kBig; k < kBig + kSmall; ++k) {
      db.Write([&](Db& d) {
        const std::string v = Row(k, 500);
        server::Statement st(d, "INSERT INTO rows (k, v) VALUES (?, ?)");
        st.bind(1, static_cast<long long>(k));
        st.bind(2, v.data(), static_cast<int>(v.size()));
        st.exec();
      });
      const std::string read = db.Read([&](Db& d) {
        auto st = server::Query(d, "SELECT v FROM rows WHERE k = ?", static_cast<long long>(k));
        return st.executeStep() ? st.getColumn(0).getString() : std::string();
      });
      ASSERT_EQ(read, Row(k, 500)) << "row " << k << " on a reader after its commit";
    }
  }
  sqlite3* plain = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &plain, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(plain, "PRAGMA integrity_check", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
  sqlite3_finalize(st);
  ASSERT_EQ(sqlite3_prepare_v2(plain, "SELECT k, v FROM rows ORDER BY k", -1, &st, nullptr), SQLITE_OK);
  int rows = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    const int k = sqlite3_column_int(st, 0);
    const std::string v(static_cast<const char*>(sqlite3_column_blob(st, 1)), static_cast<std::size_t>(sqlite3_column_bytes(st, 1)));
    EXPECT_EQ(v, k < kBig ? Row(k < 100 ? k + 1 : k, kSize) : Row(k, 500)) << "row " << k << " from the file";
    ++rows;
  }
  sqlite3_finalize(st);
  sqlite3_close(plain);
  EXPECT_EQ(rows, kBig + kSmall);
}

// Two stores in one process write at once, in bursts with pauses long enough for their sync
// threads to fall asleep between them; every write is there afterwards, and each store closes
// with its sync thread asleep (a close that never returned would hang here).
TEST(GatheredLog, StoresWhoseSyncThreadsSleepBetweenBurstsKeepEveryWrite) {
  testsupport::TempDir dir{"vantrelo-gathered"};
  const std::vector<std::string> files{(dir.path() / "a.db").string(), (dir.path() / "b.db").string()};
  constexpr int kBursts = 5, kPerBurst = 20;
  {
    std::vector<std::unique_ptr<Database>> dbs;
    for (const auto& f : files) {
      dbs.push_back(std::make_unique<Database>(f));
      dbs.back()->Write([](Db& d) { d.exec("CREATE TABLE n (i INTEGER PRIMARY KEY)"); });
    }
    std::vector<std::thread> writers;
    for (auto& db : dbs)
      writers.emplace_back([&db] {
        for (int b = 0; b < kBursts; ++b) {
          for (int i = 0; i < kPerBurst; ++i)
            db->Write([&](Db& d) { server::Exec(d, "INSERT INTO n (i) VALUES (?)", static_cast<long long>(b * kPerBurst + i)); });
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
      });
    for (auto& w : writers) w.join();
  }
  for (const auto& f : files) {
    Database db(f);
    EXPECT_EQ(db.Read([](Db& d) {
      auto st = server::Query(d, "SELECT COUNT(*), SUM(i) FROM n");
      st.executeStep();
      return std::make_pair(st.getColumn(0).getInt64(), st.getColumn(1).getInt64());
    }),
              std::make_pair(static_cast<long long>(kBursts * kPerBurst),
                             static_cast<long long>(kBursts * kPerBurst * (kBursts * kPerBurst - 1) / 2)))
        << f;
  }
}

}  // namespace

namespace {

// A refund names its entry and the seat it was paid for; one whose seat holds no such open entry
// is undone whole (no journal, no balance moved, the entry still open), and the right one closes it.
TEST(LedgerRefunds, ARefundNotMatchingItsEntrysSeatIsUndoneWhole) {
  testsupport::TempDir dir{"vantrelo-refunds"};
  Database db((dir.path() / "ledger.db").string());
  const long long entry = db.Write([](Db& d) {
    server::ledger::JournalDef in{"p1", "deposit", "", "", "", "deposit", "credit", 5000};
    server::ledger::Book(d, in, {{"house:gateway", -5000}, {"player:p1:deposit", 5000}}, 1);
    server::ledger::JournalDef fee{"p1", "entry", "r1", "t1", "", "join", "debit", 1000};
    return server::ledger::Book(d, fee, {{"player:p1:deposit", -1000}, {"room:r1", 1000}}, 2);
  });
  auto refund = [&](const char* room, const char* player) {
    db.Write([&](Db& d) {
      server::ledger::JournalDef back{player, "refund", room, "", "", "refund", "credit", 1000};
      back.refId = entry;
      server::ledger::Book(d, back, {{"player:" + std::string(player) + ":deposit", 1000}, {std::string("room:") + room, -1000}}, 3);
    });
  };
  auto state = [&] {
    return db.Read([](Db& d) {
      auto refunds = server::Query(d, "SELECT COUNT(*) FROM journals WHERE kind = 'refund'");
      refunds.executeStep();
      return std::make_tuple(server::ledger::Balance(d, "player:p1:deposit"), server::ledger::Balance(d, "room:r1"),
                             server::rooms::Unrefunded(d, "r1", "p1", "entry"), refunds.getColumn(0).getInt64());
    });
  };
  for (const auto& [room, player] : {std::pair{"r2", "p1"}, std::pair{"r1", "p2"}}) {
    SCOPED_TRACE(std::string(room) + " " + player);
    EXPECT_THROW(refund(room, player), std::logic_error);
    EXPECT_EQ(state(), std::make_tuple(4000LL, 1000LL, 1000LL, 0LL));
  }
  refund("r1", "p1");
  EXPECT_EQ(state(), std::make_tuple(5000LL, 0LL, 0LL, 1LL));
}

}  // namespace
