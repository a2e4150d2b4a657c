// The SQLite store's statements on a real file: a connection keeps its prepared statements, so
// what one run leaves behind (rows half read, bound values, a failure) must not reach the next.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/Database.h"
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
