// A store written by an older service, opened by this one: what the new schema keeps beside the
// journals is filled from them once, on either engine.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "api/RoomMoney.h"
#include "db/Database.h"
#include "ledger/Ledger.h"
#include "testsupport/LedgerChecks.h"
#include "testsupport/PostgresServer.h"
#include "testsupport/TempDir.h"

namespace {

using server::Database;
using server::Db;

// The schema's migrations before balances and open entries were stored.
constexpr std::size_t kBeforeStoredBalances = 7;

long long OldJournal(Db& d, const char* player, const char* kind, const char* room, long long amount,
                     const std::vector<std::pair<std::string, long long>>& postings, long long refId = 0) {
  server::Statement j(d, "INSERT INTO journals (player_id, kind, game_id, amount, ref_id, created_at) VALUES (?,?,?,?,?,1)");
  j.bind(1, player);
  j.bind(2, kind);
  j.bind(3, room);
  j.bind(4, amount);
  if (refId) j.bind(5, refId); else j.bind(5);
  j.exec();
  const long long id = d.getLastInsertRowid();
  for (const auto& [account, paise] : postings)
    server::Exec(d, "INSERT INTO postings (journal_id, account, amount) VALUES (?,?,?)", id, account, paise);
  return id;
}

// An old store with a deposit, a bonus, an entry refunded, an entry and a bonus entry still in
// their room.
void WriteOldStore(const std::string& where) {
  auto old = server::IsPostgresUrl(where) ? server::OpenPostgres(where) : server::OpenSqlite(where, "FULL");
  const auto& all = server::SchemaMigrations();
  old->Migrate(std::vector<const char*>(all.begin(), all.begin() + kBeforeStoredBalances));
  ASSERT_EQ(old->SchemaVersion(), static_cast<int>(kBeforeStoredBalances));
  old->Begin();
  Db& d = *old;
  OldJournal(d, "p1", "deposit", "", 50000, {{"house:gateway", -50000}, {"player:p1:deposit", 50000}});
  OldJournal(d, "p1", "bonus", "", 5000, {{"house:promotions", -5000}, {"player:p1:bonus", 5000}});
  const long long first = OldJournal(d, "p1", "entry", "r1", 1000, {{"player:p1:deposit", -1000}, {"room:r1", 1000}});
  OldJournal(d, "p1", "refund", "r1", 1000, {{"player:p1:deposit", 1000}, {"room:r1", -1000}}, first);
  OldJournal(d, "p1", "entry", "r1", 800, {{"player:p1:deposit", -800}, {"room:r1", 800}});
  OldJournal(d, "p1", "entry_bonus", "r1", 200, {{"player:p1:bonus", -200}, {"room:r1", 200}});
  old->Commit();
}

struct Store {
  const char* name;
  std::string where;
};

std::vector<Store> Stores(const testsupport::TempDir& dir) {
  std::vector<Store> out{{"sqlite", (dir.path() / "old.db").string()}};
  if (auto* pg = testsupport::PostgresServer::Shared()) out.push_back({"postgresql", pg->NewDatabaseUrl()});
  else std::printf("PostgreSQL case skipped: %s\n", testsupport::PostgresServer::Problem().c_str());
  return out;
}

TEST(StoreUpgrade, AnOldStoreGetsItsBalancesAndOpenEntriesFromItsJournalsOnce) {
  testsupport::TempDir dir("vantrelo-upgrade");
  for (const Store& store : Stores(dir)) {
    SCOPED_TRACE(store.name);
    WriteOldStore(store.where);
    // deposited: paise from the gateway so far.
    auto expectKept = [&](Database& db, long long deposited, long long entryInRoom) {
      const long long deposit = deposited - entryInRoom;
      db.Read([&](Db& d) {
        EXPECT_EQ(server::ledger::Balance(d, "player:p1:deposit"), deposit);
        EXPECT_EQ(server::ledger::Balance(d, "player:p1:bonus"), 4800);
        EXPECT_EQ(server::ledger::Balance(d, "room:r1"), entryInRoom + 200);
        EXPECT_EQ(server::rooms::Unrefunded(d, "r1", "p1", "entry"), entryInRoom) << "the refunded entry is not counted";
        EXPECT_EQ(server::rooms::Unrefunded(d, "r1", "p1", "entry_bonus"), 200);
        EXPECT_EQ(server::ledger::Balance(d, "house:gateway"), -deposited);
        const auto w = server::ledger::ReadWallet(d, "p1");
        EXPECT_EQ(w.Total(), deposit + 4800);
        auto off = server::Query(d, testsupport::kKeptFiguresOffTheJournals);
        ASSERT_TRUE(off.executeStep());
        EXPECT_EQ(off.getColumn(0).getInt64(), 0);
      });
    };
    {
      Database db(store.where);
      EXPECT_EQ(db.SchemaVersion(), static_cast<int>(server::SchemaMigrations().size()));
      expectKept(db, 50000, 800);
      // Movements after the upgrade move the filled figures on: a deposit, and the entry's
      // refund found among the open entries.
      db.Write([](Db& d) {
        server::ledger::JournalDef def{"p1", "deposit", "", "", "", "deposit", "credit", 300};
        server::ledger::Book(d, def, {{"house:gateway", -300}, {"player:p1:deposit", 300}}, 2);
        EXPECT_EQ(server::rooms::ReturnEntries(d, "p1", "r1", "entry", "refund", "Refund r1", 2), 800);
      });
      expectKept(db, 50300, 0);
    }
    // Opened again: nothing filled a second time.
    Database again(store.where);
    expectKept(again, 50300, 0);
  }
}

}  // namespace
