// Game money over real HTTP: entry fees, refunds, winnings, the room's commission, bonus credits.
#include <algorithm>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include <sqlite3.h>

#include "ServerKit.h"
#include "testsupport/LedgerChecks.h"
#include "testsupport/PostgresServer.h"

namespace {

using kit::json;
using kit::Player;
using kit::Reply;

struct Fixture : ::testing::Test {
  kit::Running s{/*sandbox=*/true, /*seed=*/true};
  kit::Client& c = s.client();
  Player a = s.SignUp("919000000001");
  Player b = s.SignUp("919000000002");

  std::string Tournament(const std::string& name) {
    Reply t = c.Get("/api/v1/players/tournaments", a.token);
    for (const auto& row : t.data())
      if (row["name"] == name) return row["_id"];
    ADD_FAILURE() << "no tournament " << name;
    return "";
  }
  json Wallet(const Player& p) { return c.Get("/api/v1/players/profile", p.token).data(); }
  Reply Move(const std::string& path, const Player& p, kit::Fields f) { return c.PostForm("/api/v1/players/" + path, f, p.token); }
  Reply Debit(const Player& p, const std::string& amount, const std::string& room, bool bonus = false) {
    return Move(bonus ? "debitBonus" : "debit", p,
                {{"amount", amount}, {"gameId", room}, {"note", "Play Carrom " + room}, {"logType", "join"}});
  }
  Reply Refund(const Player& p, const std::string& amount, const std::string& room) {
    return Move("reverse", p, {{"amount", amount}, {"gameId", room}, {"note", "Refund Carrom " + room}, {"logType", "refund"},
                               {"adminCommision", "0"}});
  }
  Reply RefundBonus(const Player& p, const std::string& amount, const std::string& room) {
    return Move("creditBonus", p, {{"amount", amount}, {"note", "Refund Carrom " + room}, {"logType", "refund"}});
  }
  Reply Win(const Player& p, const std::string& amount, const std::string& room, const std::string& tournament = "") {
    return Move("credit", p, {{"amount", amount}, {"gameId", room}, {"note", "Win Carrom-" + room}, {"logType", "won"},
                              {"gameStatus", "WON"}, {"tournamentId", tournament}, {"adminCommision", "2"}});
  }
  // The leaderboard report the result screen sends: after a win or a tie the reporter's own row,
  // after a loss the winner's (the other seat).
  Reply Report(const Player& p, const std::string& room, const std::string& result, const Player& other,
               const std::string& amount = "18") {
    const Player& named = result == "loss" ? other : p;
    return Move("saveleaderboard", p,
                {{"playerId", named.id}, {"amountWon", amount}, {"tournamentId", ""}, {"winner", result == "loss" ? "2" : "1"},
                 {"gameId", room}, {"gameStatus", "won"}, {"note", "Win Carrom-" + room}, {"players", "[]"},
                 {"gameStatus", result}});
  }
  // Seats both and takes both fees, as two honest phones do on "join".
  void Pair(const std::string& room, const std::string& tournament, const std::string& fee) {
    s.Seat(room, tournament, a);
    s.Seat(room, tournament, b);
    ASSERT_TRUE(Debit(a, fee, room).success()) << room;
    ASSERT_TRUE(Debit(b, fee, room).success()) << room;
  }
  // The room's wait (0 s here) and the waiting room's start delay pass: the match has begun.
  void Begin() {
    s.Advance(8000);
    s.service().SettleDue();
  }
  void Later(std::int64_t ms) {
    s.Advance(ms);
    s.service().SettleDue();
  }
  // What the phones (and a reviewer) do after the match, one step at a time.
  struct Step {
    char who;          // 'a' or 'b'
    const char* what;  // "claim <amount>", "report <result>", "leave", "wait <seconds>", "review pay|reject"
  };
  void Play(const std::string& room, const std::vector<Step>& steps) {
    for (const auto& step : steps) {
      const Player& p = step.who == 'a' ? a : b;
      const Player& other = step.who == 'a' ? b : a;
      const std::string what = step.what;
      if (what.rfind("claim ", 0) == 0) {
        Reply r = Win(p, what.substr(6), room);
        EXPECT_TRUE(r.success()) << what << " " << r.body;
      } else if (what.rfind("report ", 0) == 0) {
        EXPECT_TRUE(Report(p, room, what.substr(7), other, "90").success());
      } else if (what == "leave") {
        s.service().seats().OnLeave(room, p.id);
      } else if (what.rfind("wait ", 0) == 0) {
        Later(std::stoll(what.substr(5)) * 1000);
      } else if (what.rfind("review ", 0) == 0) {
        const std::string id = std::to_string(kit::QueryInt(
            s.dbFile(), "SELECT id FROM claims WHERE room_id = '" + room + "' AND player_id = '" + p.id + "'"));
        EXPECT_TRUE(c.PostForm("/dev/claims/settle", {{"id", id}, {"outcome", what.substr(7)}}).success()) << what;
      } else {
        ADD_FAILURE() << "unknown step " << what;
      }
    }
  }
  double Balance(const Player& p) { return Wallet(p)["balance"].get<double>(); }
  std::vector<std::string> NoticeTitles(const Player& p) {
    std::vector<std::string> out;
    for (const auto& n : c.Get("/api/v1/notifications/player", p.token).j) out.push_back(n.value("title", ""));
    return out;
  }
  double Winnings(const Player& p) { return Wallet(p)["winings"].get<double>(); }
  std::string ClaimStatus(const Player& p, const std::string& room) {
    const json rows = kit::QueryRows(s.dbFile(), "SELECT status FROM claims WHERE player_id = '" + p.id + "' AND room_id = '" + room + "'");
    return rows.empty() ? "none" : rows[0][0].get<std::string>();
  }
  // Among players only, the house never pays: no room account and no settled room below zero.
  void ExpectHouseNeverPaysForPlayers() {
    EXPECT_EQ(kit::QueryInt(s.dbFile(), "SELECT COUNT(*) FROM (SELECT account FROM postings WHERE account LIKE 'room:%'"
                                        " GROUP BY account HAVING SUM(amount) < 0) AS g"), 0);
    EXPECT_GE(kit::QueryInt(s.dbFile(), "SELECT COALESCE(MIN(commission), 0) FROM rooms"), 0);
    EXPECT_GE(kit::QueryInt(s.dbFile(), "SELECT COALESCE(SUM(amount), 0) FROM postings WHERE account = 'house:commission'"), 0);
  }
  void ExpectLedgerBalanced() {
    EXPECT_EQ(kit::QueryInt(s.dbFile(), "SELECT COALESCE(SUM(amount), 0) FROM postings"), 0);
    EXPECT_EQ(kit::QueryInt(s.dbFile(), "SELECT COUNT(*) FROM (SELECT journal_id FROM postings GROUP BY journal_id"
                                        " HAVING SUM(amount) != 0) AS g"), 0);
    EXPECT_EQ(kit::QueryInt(s.dbFile(), "SELECT COUNT(*) FROM (SELECT account FROM postings WHERE account LIKE 'player:%'"
                                        " GROUP BY account HAVING SUM(amount) < 0) AS g"), 0);
    EXPECT_EQ(kit::QueryInt(s.dbFile(), testsupport::kKeptFiguresOffTheJournals), 0) << "balances or open entries off the journals";
  }
};

TEST_F(Fixture, EntrySplitAndRefundInEitherOrder) {
  const std::string quick = Tournament("Carrom Quick");  // fee 10, bonus part 2, prize 18
  struct Case {
    std::vector<std::pair<std::string, bool>> entry;  // amount, from bonus
    double deposit, bonus;                            // after the entry
  };
  const Case cases[] = {
      {{{"2", true}, {"8", false}}, 492, 48},
      {{{"8", false}, {"2", true}}, 492, 48},
      {{{"10", false}}, 490, 50},
  };
  int n = 0;
  for (const auto& cs : cases) {
    const std::string room = "room-split-" + std::to_string(++n);
    s.Seat(room, quick, a);
    for (const auto& [amount, bonus] : cs.entry) {
      ASSERT_TRUE(Debit(a, amount, room, bonus).success()) << room;
    }
    json w = Wallet(a);
    EXPECT_EQ(w["deposit"], cs.deposit) << room;
    EXPECT_EQ(w["bonus"], cs.bonus) << room;
    EXPECT_FALSE(Debit(a, "1", room).success()) << "the fee is paid once per room";
    const bool split = cs.entry.size() == 2;
    // The client sends the main refund first and the bonus credit second; accept either order.
    if (split && n == 2) {
      ASSERT_TRUE(RefundBonus(a, "2", room).success());
      ASSERT_TRUE(Refund(a, "8", room).success());
    } else {
      ASSERT_TRUE(Refund(a, split ? "8" : "10", room).success());
      if (split) {
        ASSERT_TRUE(RefundBonus(a, "2", room).success());
      }
    }
    EXPECT_FALSE(Refund(a, split ? "8" : "10", room).success()) << "a refund happens once";
    w = Wallet(a);
    EXPECT_EQ(w["deposit"], 500) << room;
    EXPECT_EQ(w["bonus"], 50) << room;
  }
  ExpectLedgerBalanced();
}

// Reads run on connections of their own beside the writer: each sees a movement whole or not at
// all, and a read after an answered write sees it.
TEST_F(Fixture, ReadsBesideMoneyWritesSeeWholeMovements) {
  const std::string quick = Tournament("Carrom Quick");  // fee 10 from the deposit of 500
  constexpr int kRounds = 40;
  for (int i = 0; i < kRounds; ++i) s.Seat("room-side-" + std::to_string(i), quick, a);
  std::atomic<bool> writing{true};
  std::vector<std::string> odd;  // what a reader saw that no commit ever held
  std::mutex oddMutex;
  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r) {
    readers.emplace_back([&] {
      kit::Client mine(c.base());
      do {
        for (const char* path : {"/api/v1/players/profile", "/api/v1/players/tournaments"}) {
          const Reply reply = mine.Get(path, a.token);
          if (!reply.success()) {
            std::lock_guard lock(oddMutex);
            odd.push_back(std::string(path) + " failed: " + reply.body);
            continue;
          }
          if (std::string(path).find("profile") == std::string::npos) continue;
          const double deposit = reply.data()["deposit"].get<double>();
          const double bonus = reply.data()["bonus"].get<double>();
          if ((deposit != 500 && deposit != 490) || bonus != 50) {
            std::lock_guard lock(oddMutex);
            odd.push_back(reply.body);
          }
        }
      } while (writing);
    });
  }
  for (int i = 0; i < kRounds; ++i) {
    const std::string room = "room-side-" + std::to_string(i);
    EXPECT_TRUE(Debit(a, "10", room).success()) << room;
    EXPECT_EQ(Wallet(a)["deposit"], 490) << "read right after the debit's answer";
    EXPECT_TRUE(Refund(a, "10", room).success()) << room;
  }
  writing = false;
  for (auto& t : readers) t.join();
  EXPECT_TRUE(odd.empty()) << odd.size() << " odd reads, first: " << (odd.empty() ? "" : odd.front());
  EXPECT_EQ(Wallet(a)["deposit"], 500);
  ExpectLedgerBalanced();
}

// Many phones at once, honest and not: entries in both pockets, refunds, claims, spins, and
// requests the service refuses. Every stored balance ends as the sum of its postings, and each
// wallet the service answers is what the postings say.
TEST_F(Fixture, StoredBalancesFollowEveryPostingUnderOverlappingRequests) {
  const std::string quick = Tournament("Carrom Quick");  // fee 10, bonus part 2, prize 18
  const std::vector<Player> players{a, b, s.SignUp("919000000003"), s.SignUp("919000000004")};
  constexpr int kRooms = 12;
  struct Op {
    std::size_t player;
    std::string path;
    kit::Fields fields;
  };
  std::vector<Op> ops;
  for (int i = 0; i < kRooms; ++i) {
    const std::string room = "room-many-" + std::to_string(i);
    for (std::size_t k = 0; k < 2; ++k) {
      const std::size_t p = (i % 2) * 2 + k;  // a and b in even rooms, the others in odd ones
      s.Seat(room, quick, players[p]);
      auto entry = [&](const char* path, const char* amount) {
        ops.push_back({p, path, {{"amount", amount}, {"gameId", room}, {"note", "Play Carrom " + room}, {"logType", "join"}}});
      };
      entry("debit", "8");
      entry("debit", "8");        // paid already: refused
      entry("debitBonus", "2");
      entry("debitBonus", "5");   // more than the bonus part: refused
      entry("debit", "11");       // more than the fee: refused
      ops.push_back({p, "reverse", {{"amount", "8"}, {"gameId", room}, {"note", "Refund Carrom " + room}, {"logType", "refund"}}});
      ops.push_back({p, "creditBonus", {{"amount", "2"}, {"note", "Refund Carrom " + room}, {"logType", "refund"}}});
      ops.push_back({p, "credit", {{"amount", "18"}, {"gameId", room}, {"note", "Win Carrom-" + room}, {"logType", "won"},
                                   {"gameStatus", "WON"}, {"tournamentId", quick}, {"adminCommision", "2"}}});
    }
  }
  for (std::size_t p = 0; p < players.size(); ++p)
    for (int k = 0; k < 3; ++k)  // one reward a day: two of these are refused
      ops.push_back({p, "creditBonus", {{"amount", "3"}, {"note", "Spin Reward"}, {"logType", "bonus"}}});
  std::shuffle(ops.begin(), ops.end(), std::mt19937(11));
  std::atomic<std::size_t> next{0};
  std::atomic<int> accepted{0}, refused{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < 8; ++t) {
    workers.emplace_back([&] {
      kit::Client mine(c.base());
      for (std::size_t i; (i = next++) < ops.size();) {
        const Reply r = mine.PostForm("/api/v1/players/" + ops[i].path, ops[i].fields, players[ops[i].player].token);
        EXPECT_EQ(r.status, 200) << r.body;
        (r.success() ? accepted : refused)++;
      }
    });
  }
  for (auto& w : workers) w.join();
  EXPECT_GT(accepted.load(), 0);
  EXPECT_GT(refused.load(), 0);
  // The matches begin, then every room closes: claims paid or refused, fees kept or sent back.
  Begin();
  Later(3 * 60 * 1000 + 121 * 1000);
  Later(1000);
  EXPECT_EQ(kit::QueryInt(s.dbFile(), testsupport::kKeptFiguresOffTheJournals), 0) << "balances or open entries off the journals";
  for (const Player& p : players) {
    const json w = Wallet(p);
    for (const char* pocket : {"deposit", "winings", "bonus"}) {
      const std::int64_t posted = kit::QueryInt(
          s.dbFile(), "SELECT COALESCE(SUM(amount), 0) FROM postings WHERE account = 'player:" + p.id + ":" + pocket + "'");
      EXPECT_EQ(static_cast<std::int64_t>(w[pocket].get<double>() * 100 + (posted < 0 ? -0.5 : 0.5)), posted)
          << p.phone << " " << pocket;
    }
  }
  ExpectHouseNeverPaysForPlayers();
  ExpectLedgerBalanced();
}

TEST_F(Fixture, DebitRefusals) {
  const std::string quick = Tournament("Carrom Quick");
  const std::string free = Tournament("Free Carrom");
  const std::string duel = Tournament("Carrom Duel");  // fee 50, no bonus part
  s.Seat("r-quick", quick, a);
  s.Seat("r-free", free, a);
  s.Seat("r-duel", duel, a);
  struct Case {
    const char* what;
    std::string amount, room;
    bool bonus;
  };
  const Case cases[] = {
      {"not seated", "10", "r-elsewhere", false},
      {"above the fee", "11", "r-quick", false},
      {"bonus above its part", "3", "r-quick", true},
      {"bonus in a tournament without a bonus part", "1", "r-duel", true},
      {"a free tournament", "1", "r-free", false},
  };
  for (const auto& cs : cases) {
    Reply r = Debit(a, cs.amount, cs.room, cs.bonus);
    EXPECT_FALSE(r.success()) << cs.what;
    EXPECT_EQ(r.status, 200) << cs.what;
    EXPECT_FALSE(r.error().empty()) << cs.what;
  }
  EXPECT_TRUE(Debit(a, "0", "r-free").success()) << "a zero half moves nothing";
  // Balance: ten duel entries need ₹500; the eleventh finds too little.
  for (int i = 0; i < 10; ++i) {
    const std::string room = "r-duel-" + std::to_string(i);
    s.Seat(room, duel, a);
    ASSERT_TRUE(Debit(a, "50", room).success()) << i;
  }
  s.Seat("r-duel-broke", duel, a);
  Reply broke = Debit(a, "50", "r-duel-broke");
  EXPECT_FALSE(broke.success());
  EXPECT_EQ(broke.error(), "Insufficient balance");
  EXPECT_EQ(Wallet(a)["deposit"], 0);
  EXPECT_EQ(kit::QueryInt(s.dbFile(), "SELECT COUNT(*) FROM journals WHERE kind = 'entry'"), 10);
  ExpectLedgerBalanced();
}

TEST_F(Fixture, WinnerIsPaidOnceWhenTheLosersOwnReportAgrees) {
  const std::string quick = Tournament("Carrom Quick");
  const std::string room = "room-win";
  Pair(room, quick, "10");
  EXPECT_EQ(c.PostForm("/api/v1/players/gamestatus", {{"gameId", room}}, a.token).data()["status"], "waiting");
  Begin();
  EXPECT_EQ(c.PostForm("/api/v1/players/gamestatus", {{"gameId", room}}, a.token).data()["status"], "playing");

  EXPECT_FALSE(Win(a, "19", room).success()) << "above the prize";
  EXPECT_FALSE(Win(a, "18", room, Tournament("Carrom Pro")).success()) << "another tournament's id";
  // The winner's phone claims first and reports second; the claim is answered at once.
  Reply won = Win(a, "18", room, quick);
  ASSERT_TRUE(won.success()) << won.body;
  EXPECT_EQ(won.data()["claim"], "waiting");
  EXPECT_EQ(won.data()["winings"], 0);
  ASSERT_TRUE(Report(a, room, "win", b).success());
  EXPECT_EQ(Winnings(a), 0) << "its own word is not enough";
  EXPECT_EQ(c.Get("/api/v1/players/profile", a.token).data()["wonCount"], 0) << "nothing won yet";
  EXPECT_FALSE(Win(a, "18", room).success()) << "one claim per player and room";
  // The loser's phone names the same winner: paid.
  ASSERT_TRUE(Report(b, room, "loss", a).success());
  EXPECT_EQ(Winnings(a), 18);
  EXPECT_EQ(ClaimStatus(a, room), "paid");
  EXPECT_FALSE(Win(b, "9", room).success()) << "the room is settled";
  EXPECT_FALSE(Refund(b, "10", room).success()) << "no refund after the match";
  ASSERT_TRUE(Report(b, room, "win", a).success()) << "a second report is kept as a row";
  EXPECT_EQ(Winnings(a), 18);
  // The profile counts the match won once, and none for the loser.
  EXPECT_EQ(c.Get("/api/v1/players/profile", a.token).data()["wonCount"], 1);
  EXPECT_EQ(c.Get("/api/v1/players/profile", b.token).data()["wonCount"], 0);
  EXPECT_EQ(kit::QueryInt(s.dbFile(), "SELECT SUM(amount) FROM postings WHERE account = 'house:commission'"), 200);
  EXPECT_EQ(kit::QueryInt(s.dbFile(), "SELECT COALESCE(SUM(amount), 0) FROM postings WHERE account = 'room:room-win'"), 0);
  EXPECT_EQ(c.PostForm("/api/v1/players/gamestatus", {{"gameId", room}}, a.token).data()["status"], "paid");
  ExpectHouseNeverPaysForPlayers();
  ExpectLedgerBalanced();
}

TEST_F(Fixture, TieSplitsThePrizeAndALonePlayerAgainstComputersIsPaidByTheHouse) {
  const std::string quick = Tournament("Carrom Quick");
  s.Seat("room-tie", quick, a);
  s.Seat("room-tie", quick, b);
  ASSERT_TRUE(Debit(a, "10", "room-tie").success());
  ASSERT_TRUE(Debit(b, "2", "room-tie", true).success());
  ASSERT_TRUE(Debit(b, "8", "room-tie").success());
  Begin();
  ASSERT_TRUE(Win(a, "9", "room-tie").success());
  ASSERT_TRUE(Report(a, "room-tie", "tie", b, "9").success());
  EXPECT_EQ(Winnings(a), 0) << "b has not said yet";
  // a's report already names the tie: b's half is paid as soon as b claims it.
  ASSERT_TRUE(Win(b, "9", "room-tie").success());
  EXPECT_EQ(Winnings(b), 9);
  ASSERT_TRUE(Report(b, "room-tie", "tie", a, "9").success());
  EXPECT_EQ(Winnings(a), 9);
  EXPECT_EQ(Winnings(b), 9);
  EXPECT_EQ(kit::QueryInt(s.dbFile(), "SELECT commission FROM rooms WHERE id = 'room-tie'"), 200);
  ExpectHouseNeverPaysForPlayers();

  // Alone when the match began, where computer players are allowed: the client seats them, the
  // service never sees them, and the prize is paid at once.
  s.Seat("room-bot", quick, a);
  ASSERT_TRUE(Debit(a, "10", "room-bot").success());
  Reply early = Win(a, "18", "room-bot");
  ASSERT_TRUE(early.success());
  EXPECT_EQ(early.data()["claim"], "waiting") << "a result before the match began waits for it";
  Begin();
  EXPECT_EQ(Winnings(a), 27);
  EXPECT_EQ(kit::QueryInt(s.dbFile(), "SELECT commission FROM rooms WHERE id = 'room-bot'"), -800);
  EXPECT_FALSE(Win(b, "18", "room-bot").success()) << "b is not seated there";
  ExpectLedgerBalanced();
}

// Each row: what the two phones send after the match (a is the real winner of a ₹50 duel with a
// ₹90 prize, no computer players); then how much each is paid and where a's claim ends.
TEST_F(Fixture, LyingPhonesMoveNoMoney) {
  const std::string duel = Tournament("Carrom Duel");
  struct Case {
    const char* name;
    std::vector<Step> steps;
    double paidA, paidB;
    const char* claimA;
    const char* claimB;
  };
  const Case cases[] = {
      {"the loser claims first; the winner claims and reports",
       {{'b', "claim 90"}, {'a', "claim 90"}, {'a', "report win"}, {'b', "report win"}}, 0, 0, "review", "review"},
      {"the loser claims first but its phone reports the loss",
       {{'b', "claim 90"}, {'a', "claim 90"}, {'a', "report win"}, {'b', "report loss"}}, 90, 0, "paid", "review"},
      {"a claim above half after a tie", {{'a', "report tie"}, {'b', "report tie"}, {'a', "claim 90"}, {'b', "claim 45"}},
       0, 45, "review", "paid"},
      {"a walk-over the service did not see: b is still seated and says it won",
       {{'a', "claim 90"}, {'b', "claim 90"}, {'b', "report win"}}, 0, 0, "review", "waiting"},
      {"a walk-over the service did not see: b is still seated and silent",
       {{'a', "claim 90"}, {'a', "report win"}, {'a', "wait 121"}}, 0, 0, "review", "none"},
      {"b reported its win, then left: that is no walk-over",
       {{'b', "claim 90"}, {'b', "report win"}, {'b', "leave"}, {'a', "wait 5"}, {'a', "claim 90"}}, 0, 0, "review",
       "waiting"},
      {"b dropped during the match without a word: a walk-over, after the grace",
       {{'b', "leave"}, {'a', "claim 90"}, {'a', "wait 5"}}, 90, 0, "paid", "none"},
  };
  int n = 0;
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.name);
    const std::string room = "room-lie-" + std::to_string(++n);
    const double before[2] = {Winnings(a), Winnings(b)};
    Pair(room, duel, "50");
    Begin();
    Play(room, cs.steps);
    EXPECT_EQ(Winnings(a) - before[0], cs.paidA);
    EXPECT_EQ(Winnings(b) - before[1], cs.paidB);
    EXPECT_EQ(ClaimStatus(a, room), cs.claimA);
    EXPECT_EQ(ClaimStatus(b, room), cs.claimB);
    EXPECT_FALSE(Refund(a, "50", room).success()) << "no refund once the match began";
    EXPECT_FALSE(Refund(b, "50", room).success());
  }
  ExpectHouseNeverPaysForPlayers();
  ExpectLedgerBalanced();
}

// No fee stays in a room: once its match's clock and the result wait have run out with no claim
// waiting or held, the room closes. Fees go to the winner and the house when a result stands
// (winnings paid, a seat's own loss, the house's computer winning), else back to every seat.
TEST_F(Fixture, EveryRoomClosesWithItsFeesInAPlayersOrTheHousesAccount) {
  const std::string duel = Tournament("Carrom Duel");  // fee 50, prize 90, a 10-minute match
  const std::int64_t closeMs = 10 * 60 * 1000 + 121 * 1000;
  struct Case {
    const char* name;
    std::vector<Step> steps;
    double changeA, changeB;  // of each balance over the match
    const char* claimA;
    const char* claimB;
    const char* noticeA;  // a title in a's notices, or ""
  };
  const Case cases[] = {
      {"the service lost both phones mid-match: no word, no claim", {}, 0, 0, "none", "none", "Entry fee returned"},
      {"the loser's phone reported its loss, the winner's claim never came", {{'b', "report loss"}}, 40, -50, "paid", "none",
       ""},
      {"a tie: one half claimed and paid, the other only reported",
       {{'a', "report tie"}, {'b', "report tie"}, {'a', "claim 45"}}, -5, -5, "paid", "paid", ""},
      {"both claim the win and the review rejects both",
       {{'a', "claim 90"}, {'a', "report win"}, {'b', "claim 90"}, {'b', "report win"}, {'a', "review reject"},
        {'b', "review reject"}},
       0, 0, "rejected", "rejected", "Winnings claim rejected"},
      {"both claim the win and nobody reviews them in time",
       {{'a', "claim 90"}, {'a', "report win"}, {'b', "claim 90"}, {'b', "report win"}, {'a', "wait 700"},
        {'a', "wait 604800"}},
       0, 0, "expired", "expired", "Winnings held for review"},
      {"b walked out without a word and a's claim never came", {{'b', "leave"}, {'a', "wait 10"}}, 40, -50, "paid", "none",
       ""},
      {"both dropped at once mid-match", {{'b', "leave"}, {'a', "leave"}}, 0, 0, "none", "none", "Entry fee returned"},
  };
  int n = 0;
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.name);
    const std::string room = "room-close-" + std::to_string(++n);
    const double before[2] = {Balance(a), Balance(b)};
    Pair(room, duel, "50");
    Begin();
    Play(room, cs.steps);
    Later(closeMs);
    Later(1000);
    EXPECT_EQ(Balance(a) - before[0], cs.changeA);
    EXPECT_EQ(Balance(b) - before[1], cs.changeB);
    EXPECT_EQ(ClaimStatus(a, room), cs.claimA);
    EXPECT_EQ(ClaimStatus(b, room), cs.claimB);
    EXPECT_EQ(kit::QueryInt(s.dbFile(), "SELECT COALESCE(SUM(amount), 0) FROM postings WHERE account = 'room:" + room + "'"), 0);
    EXPECT_GT(kit::QueryInt(s.dbFile(), "SELECT settled_at FROM rooms WHERE id = '" + room + "'"), 0);
    if (*cs.noticeA) {
      const auto titles = NoticeTitles(a);
      EXPECT_NE(std::find(titles.begin(), titles.end(), cs.noticeA), titles.end()) << cs.noticeA;
    }
    const Reply late = Win(a, "90", room);
    EXPECT_FALSE(late.success()) << "a closed room takes no claim";
    if (cs.changeA == 0 && cs.changeB == 0) {
      EXPECT_EQ(late.error(), "This match is already closed");
    }
    c.PostForm("/api/v1/players/notification/clearall", {}, a.token);
  }

  // A claim still held keeps its room open however long the review takes, up to its hold.
  Pair("room-held-open", duel, "50");
  Begin();
  Play("room-held-open", {{'a', "claim 90"}, {'a', "report win"}, {'b', "claim 90"}, {'b', "report win"}});
  Later(closeMs + 3 * 24 * 3600 * 1000LL);
  EXPECT_EQ(kit::QueryInt(s.dbFile(), "SELECT settled_at FROM rooms WHERE id = 'room-held-open'"), 0);
  EXPECT_EQ(kit::QueryInt(s.dbFile(), "SELECT SUM(amount) FROM postings WHERE account = 'room:room-held-open'"), 10000);

  // Alone against the client's computer players: a loss it reports itself is the house's win;
  // a phone lost before any word gets its fee back.
  const std::string quick = Tournament("Carrom Quick");  // fee 10, 3 minutes, computer players allowed
  for (const bool lost : {true, false}) {
    const std::string room = lost ? "room-bot-lost" : "room-bot-silent";
    const double before = Balance(a);
    s.Seat(room, quick, a);
    ASSERT_TRUE(Debit(a, "10", room).success());
    Begin();
    if (lost) {
      ASSERT_TRUE(Report(a, room, "loss", b).success());
    }
    Later(3 * 60 * 1000 + 121 * 1000);
    EXPECT_EQ(Balance(a) - before, lost ? -10 : 0) << room;
    EXPECT_EQ(kit::QueryInt(s.dbFile(), "SELECT commission FROM rooms WHERE id = '" + room + "'"), lost ? 1000 : 0);
  }
  ExpectHouseNeverPaysForPlayers();
  ExpectLedgerBalanced();
}

TEST_F(Fixture, ARoomWithAFractionalMatchTimeClosesOnTheSameMillisecondOnEitherStore) {
  // 1.00001 minutes is 60,000.6 ms: the match time counts in whole milliseconds, the fraction
  // dropped, as the claims' own rules read it, whichever engine keeps the ledger.
  const std::string duel = Tournament("Carrom Duel");
  kit::Execute(s.dbFile(), "UPDATE tournaments SET time = 1.00001 WHERE id = '" + duel + "'");
  const server::Settings settings = kit::Running::QuickSettings();
  struct Case {
    const char* room;
    std::int64_t after;  // ms after the last moment the room may still be open
    bool closed;
  };
  for (const Case& cs : {Case{"room-odd-early", 0, false}, Case{"room-odd-due", 1, true}}) {
    SCOPED_TRACE(cs.room);
    Pair(cs.room, duel, "50");
    const std::int64_t due = kit::QueryInt(s.dbFile(), std::string("SELECT starts_at FROM rooms WHERE id = '") + cs.room + "'") +
                             (settings.matchStartSeconds + settings.resultWaitSeconds) * 1000LL + 60000;
    Later(due - 1 + cs.after - s.Now());
    EXPECT_EQ(kit::QueryInt(s.dbFile(), std::string("SELECT settled_at FROM rooms WHERE id = '") + cs.room + "'") > 0, cs.closed);
    // Neither phone said a word: closed, both fees go back; open, both are still in the room.
    EXPECT_EQ(kit::QueryInt(s.dbFile(), std::string("SELECT COALESCE(SUM(amount), 0) FROM postings WHERE account = 'room:") +
                                            cs.room + "'"),
              cs.closed ? 0 : 10000);
  }
  ExpectLedgerBalanced();
}

TEST_F(Fixture, HeldClaimsAreListedAndSettledOnceForReview) {
  const std::string duel = Tournament("Carrom Duel");
  Pair("room-held", duel, "50");
  Begin();
  ASSERT_TRUE(Win(b, "90", "room-held").success());
  ASSERT_TRUE(Report(b, "room-held", "win", a, "90").success());
  ASSERT_TRUE(Win(a, "90", "room-held").success());
  ASSERT_TRUE(Report(a, "room-held", "win", b, "90").success());
  Reply held = c.Get("/dev/claims");
  ASSERT_TRUE(held.success()) << held.body;
  ASSERT_EQ(held.data().size(), 2u) << held.body;
  EXPECT_EQ(held.data()[0]["reason"], "The other seat reports another result");
  EXPECT_EQ(held.data()[0]["reports"][a.id], "win");
  std::string claimOfA;
  for (const auto& h : held.data())
    if (h["playerId"] == a.id) claimOfA = std::to_string(h["id"].get<long long>());
  ASSERT_FALSE(claimOfA.empty());
  EXPECT_TRUE(c.PostForm("/dev/claims/settle", {{"id", claimOfA}, {"outcome", "pay"}}).success());
  EXPECT_EQ(Winnings(a), 90);
  EXPECT_FALSE(c.PostForm("/dev/claims/settle", {{"id", claimOfA}, {"outcome", "pay"}}).success()) << "once";
  const std::string claimOfB = std::to_string(held.data()[0]["playerId"] == b.id ? held.data()[0]["id"].get<long long>()
                                                                                 : held.data()[1]["id"].get<long long>());
  EXPECT_FALSE(c.PostForm("/dev/claims/settle", {{"id", claimOfB}, {"outcome", "pay"}}).success()) << "the room is paid";
  EXPECT_TRUE(c.PostForm("/dev/claims/settle", {{"id", claimOfB}, {"outcome", "reject"}}).success());
  EXPECT_EQ(Winnings(b), 0);
  EXPECT_TRUE(c.Get("/dev/claims").data().empty());
  ExpectHouseNeverPaysForPlayers();
  ExpectLedgerBalanced();
}

TEST_F(Fixture, SeatsThatLeftOrNeverPaidCountForNothing) {
  const std::string duel = Tournament("Carrom Duel");
  const std::string quick = Tournament("Carrom Quick");
  // b leaves before the match: its refund is paid; a, alone where computer players are not
  // allowed, had no match, and its claim brings back its own fee and nothing more.
  Pair("room-gone", duel, "50");
  s.service().seats().OnLeave("room-gone", b.id);
  ASSERT_TRUE(Refund(b, "50", "room-gone").success());
  Begin();
  EXPECT_TRUE(Debit(a, "50", "room-gone").success() == false) << "nothing is paid into a match that began";
  Reply alone = Win(a, "90", "room-gone");
  ASSERT_TRUE(alone.success()) << alone.body;
  EXPECT_EQ(alone.data()["claim"], "refunded");
  EXPECT_EQ(Wallet(a)["balance"], 550);
  EXPECT_EQ(Wallet(b)["balance"], 550);

  // A seat that never paid is no opponent to win money from, and no computer player either.
  s.Seat("room-unpaid", duel, a);
  s.Seat("room-unpaid", duel, b);
  ASSERT_TRUE(Debit(a, "50", "room-unpaid").success());
  Begin();
  EXPECT_FALSE(Debit(b, "50", "room-unpaid").success()) << "too late to pay";
  ASSERT_TRUE(Win(a, "90", "room-unpaid").success());
  ASSERT_TRUE(Report(b, "room-unpaid", "loss", a, "90").success());
  EXPECT_EQ(ClaimStatus(a, "room-unpaid"), "review");
  const std::string held = std::to_string(kit::QueryInt(s.dbFile(), "SELECT id FROM claims WHERE room_id = 'room-unpaid'"));
  EXPECT_EQ(c.PostForm("/dev/claims/settle", {{"id", held}, {"outcome", "pay"}}).error(), "The room holds less than the claim")
      << "a reviewer cannot pay a prize out of one fee either";
  EXPECT_FALSE(Win(b, "90", "room-unpaid").success()) << "b never paid";
  EXPECT_FALSE(Refund(a, "50", "room-unpaid").success()) << "the match began";

  // The other seat walks out of a begun match without a word: the one left may take its fee back
  // instead of the prize (its phone does so when it finds itself alone at the hand-over); the
  // one who walked out may not.
  Pair("room-out", duel, "50");
  Begin();
  s.service().seats().OnLeave("room-out", b.id);
  ASSERT_TRUE(Refund(a, "50", "room-out").success());
  EXPECT_FALSE(Refund(b, "50", "room-out").success());
  EXPECT_FALSE(Win(a, "90", "room-out").success()) << "refunded, so no longer a paying seat";
  ASSERT_TRUE(Win(b, "90", "room-out").success());
  Later(200 * 1000);
  EXPECT_EQ(ClaimStatus(b, "room-out"), "review");
  EXPECT_EQ(Wallet(a)["balance"], 550 - 50) << "only the unpaid room's fee is still out";

  // A refund after the start, in a room where computer players could have sat: none.
  s.Seat("room-late", quick, a);
  ASSERT_TRUE(Debit(a, "10", "room-late").success());
  Begin();
  EXPECT_FALSE(Refund(a, "10", "room-late").success());
  EXPECT_EQ(Wallet(a)["balance"], 490);
  ExpectHouseNeverPaysForPlayers();
  ExpectLedgerBalanced();
}

TEST_F(Fixture, RefundsOnlyOfRealUnrefundedDebits) {
  const std::string quick = Tournament("Carrom Quick");
  s.Seat("room-r", quick, a);
  EXPECT_FALSE(Refund(a, "10", "room-r").success()) << "nothing was debited";
  EXPECT_FALSE(RefundBonus(a, "2", "room-r").success());
  ASSERT_TRUE(Debit(a, "2", "room-r", true).success());
  ASSERT_TRUE(Debit(a, "8", "room-r").success());
  EXPECT_FALSE(Refund(a, "10", "room-r").success()) << "more than the main part";
  EXPECT_FALSE(RefundBonus(a, "8", "room-r").success()) << "the bonus part was 2";
  EXPECT_FALSE(Refund(b, "8", "room-r").success()) << "another player's debit";
  ASSERT_TRUE(Refund(a, "8", "room-r").success());
  ASSERT_TRUE(RefundBonus(a, "2", "room-r").success());
  EXPECT_FALSE(RefundBonus(a, "2", "room-r").success());
  EXPECT_EQ(Wallet(a)["balance"], 550);
  ExpectLedgerBalanced();
}

TEST_F(Fixture, SpinRewardWithinTheTableOncePerDay) {
  auto spin = [&](const std::string& amount) {
    return Move("creditBonus", a, {{"amount", amount}, {"note", "Spin Reward"}, {"logType", "bonus"}});
  };
  EXPECT_FALSE(spin("7").success()) << "not a segment of the wheel";
  EXPECT_FALSE(spin("2.5").success());
  EXPECT_TRUE(spin("0").success()) << "a losing segment moves nothing";
  ASSERT_TRUE(spin("3").success());
  EXPECT_EQ(Wallet(a)["bonus"], 53);
  EXPECT_FALSE(spin("1").success()) << "one reward per 24 hours";
  s.Advance(24LL * 3600 * 1000);
  EXPECT_TRUE(spin("5").success());
  EXPECT_EQ(Wallet(a)["bonus"], 58);
  EXPECT_FALSE(Move("creditBonus", a, {{"amount", "5"}, {"note", "x"}, {"logType", "gift"}}).success());
  ExpectLedgerBalanced();
}

TEST_F(Fixture, HistoryLeaderboardAndRankings) {
  const std::string quick = Tournament("Carrom Quick");
  s.Seat("room-h", quick, a);
  s.Seat("room-h", quick, b);
  ASSERT_TRUE(Debit(a, "10", "room-h").success());
  ASSERT_TRUE(Debit(b, "10", "room-h").success());
  Begin();
  ASSERT_TRUE(Win(b, "18", "room-h").success());
  ASSERT_TRUE(Report(a, "room-h", "loss", b).success());
  Reply lb = c.PostForm("/api/v1/players/saveleaderboard",
                        {{"playerId", b.id}, {"amountWon", "18"}, {"tournamentId", quick}, {"winner", "1"}, {"gameId", "room-h"},
                         {"gameStatus", "won"}, {"note", "Win Carrom-room-h"}, {"players", "[]"}, {"gameStatus", "win"}},
                        b.token);
  ASSERT_TRUE(lb.success()) << lb.body;
  EXPECT_EQ(kit::QueryRows(s.dbFile(), "SELECT game_status, result_status FROM leaderboard WHERE reporter_id = '" + b.id + "'")[0],
            json({"won", "win"}));

  Reply history = c.Get("/api/v1/transactions/player", b.token);
  ASSERT_TRUE(history.success());
  ASSERT_GE(history.data().size(), 3u);
  const json& newest = history.data()[0];
  EXPECT_EQ(newest["logType"], "won");
  EXPECT_EQ(newest["transactionType"], "credit");
  EXPECT_EQ(newest["amount"], 18);
  for (const auto& e : history.data()) EXPECT_TRUE(kit::IsWireTime(e["createdAt"].get<std::string>())) << e.dump();

  Reply top = c.Get("/api/v1/players/winnertop", a.token);
  ASSERT_TRUE(top.success());
  ASSERT_EQ(top.data().size(), 1u);
  EXPECT_EQ(top.data()[0]["balance"], 18);
  Reply ranking = c.Get("/api/v1/games/leaderboard", a.token);
  ASSERT_EQ(ranking.data().size(), 1u);
  EXPECT_EQ(ranking.data()[0]["_id"]["_id"], b.id);
  EXPECT_TRUE(ranking.data()[0]["_id"].contains("firstName"));
  EXPECT_TRUE(c.Get("/api/v1/players/winnerfeed").success()) << "the winner feed needs no token";
}

// One I/O thread, and a debit waiting for the store's write lock (held here by another
// connection): a profile read on another connection of that thread is answered meanwhile, and
// the debit goes through once the lock is free.
TEST(MoneyBesideReads, ADebitWaitingForTheStoreHoldsUpNoReadOnItsThread) {
  if (testsupport::StoreIsPostgres()) GTEST_SKIP() << "the write lock held here is SQLite's";
  server::Settings one = kit::Running::QuickSettings();
  one.threads = 1;
  kit::Running s{/*sandbox=*/true, /*seed=*/true, one};
  const Player a = s.SignUp("919000000009");
  const Reply catalogue = s.client().Get("/api/v1/players/tournaments", a.token);
  std::string quick;
  for (const auto& row : catalogue.data())
    if (row["name"] == "Carrom Quick") quick = row["_id"];
  ASSERT_FALSE(quick.empty());
  s.Seat("room-held", quick, a);

  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open_v2(s.dbFile().c_str(), &holder, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::atomic<bool> debited{false};
  Reply debit;
  std::thread payer([&] {
    kit::Client own(s.client().base());
    debit = own.PostForm("/api/v1/players/debit",
                         {{"amount", "10"}, {"gameId", "room-held"}, {"note", "Play Carrom"}, {"logType", "join"}}, a.token);
    debited = true;
  });
  // Time for the debit to reach the store and wait there; were it later, the read would simply
  // come first and prove nothing, never fail.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  kit::Client reader(s.client().base());
  const Reply profile = reader.Get("/api/v1/players/profile", a.token);
  EXPECT_TRUE(profile.success()) << profile.body;
  EXPECT_FALSE(debited) << "the read waited for the debit: " << debit.body;
  EXPECT_EQ(profile.data()["deposit"], 500) << "the debit is not committed yet";
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  payer.join();
  EXPECT_TRUE(debit.success()) << debit.body;
  EXPECT_EQ(s.client().Get("/api/v1/players/profile", a.token).data()["deposit"], 490);
}

}  // namespace
