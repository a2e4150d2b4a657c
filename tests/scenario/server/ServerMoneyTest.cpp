// Game money over real HTTP: entry fees, refunds, winnings, the room's commission, bonus credits.
#include <gtest/gtest.h>


#include "ServerKit.h"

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
  void ExpectLedgerBalanced() {
    EXPECT_EQ(kit::QueryInt(s.dbFile(), "SELECT COALESCE(SUM(amount), 0) FROM postings"), 0);
    EXPECT_EQ(kit::QueryInt(s.dbFile(), "SELECT COUNT(*) FROM (SELECT journal_id FROM postings GROUP BY journal_id"
                                        " HAVING SUM(amount) != 0)"), 0);
    EXPECT_EQ(kit::QueryInt(s.dbFile(), "SELECT COUNT(*) FROM (SELECT account FROM postings WHERE account LIKE 'player:%'"
                                        " GROUP BY account HAVING SUM(amount) < 0)"), 0);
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

TEST_F(Fixture, WinnerIsPaidOnceAndTheCommissionBooked) {
  const std::string quick = Tournament("Carrom Quick");
  const std::string room = "room-win";
  s.Seat(room, quick, a);
  s.Seat(room, quick, b);
  ASSERT_TRUE(Debit(a, "10", room).success());
  ASSERT_TRUE(Debit(b, "10", room).success());

  EXPECT_FALSE(Win(a, "19", room).success()) << "above the prize";
  EXPECT_FALSE(Win(a, "18", room, Tournament("Carrom Pro")).success()) << "another tournament's id";
  Reply won = Win(a, "18", room, quick);
  ASSERT_TRUE(won.success()) << won.body;
  EXPECT_EQ(won.data()["winings"], 18);
  EXPECT_FALSE(Win(a, "18", room).success()) << "once per player and room";
  EXPECT_FALSE(Win(b, "9", room).success()) << "the room's credits never exceed its prize";
  EXPECT_FALSE(Refund(b, "10", room).success()) << "no refund after the match is paid";
  EXPECT_EQ(kit::QueryInt(s.dbFile(), "SELECT SUM(amount) FROM postings WHERE account = 'house:commission'"), 200);
  EXPECT_EQ(kit::QueryInt(s.dbFile(), "SELECT COALESCE(SUM(amount), 0) FROM postings WHERE account = 'room:room-win'"), 0);
  EXPECT_EQ(c.PostForm("/api/v1/players/gamestatus", {{"gameId", room}}, a.token).data()["status"], "paid");
  ExpectLedgerBalanced();
}

TEST_F(Fixture, TieSplitsThePrizeAndAComputerSeatIsPaidByTheHouse) {
  const std::string quick = Tournament("Carrom Quick");
  s.Seat("room-tie", quick, a);
  s.Seat("room-tie", quick, b);
  ASSERT_TRUE(Debit(a, "10", "room-tie").success());
  ASSERT_TRUE(Debit(b, "2", "room-tie", true).success());
  ASSERT_TRUE(Debit(b, "8", "room-tie").success());
  EXPECT_EQ(c.PostForm("/api/v1/players/gamestatus", {{"gameId", "room-tie"}}, a.token).data()["status"], "playing");
  ASSERT_TRUE(Win(a, "9", "room-tie").success());
  ASSERT_TRUE(Win(b, "9", "room-tie").success());
  EXPECT_EQ(kit::QueryInt(s.dbFile(), "SELECT commission FROM rooms WHERE id = 'room-tie'"), 200);

  // Alone against a computer player: one fee in the room, the prize paid all the same.
  s.Seat("room-bot", quick, a);
  ASSERT_TRUE(Debit(a, "10", "room-bot").success());
  ASSERT_TRUE(Win(a, "18", "room-bot").success());
  EXPECT_EQ(kit::QueryInt(s.dbFile(), "SELECT commission FROM rooms WHERE id = 'room-bot'"), -800);
  EXPECT_FALSE(Win(b, "18", "room-bot").success()) << "b is not seated there";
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
  ASSERT_TRUE(Win(b, "18", "room-h").success());
  Reply lb = c.PostForm("/api/v1/players/saveleaderboard",
                        {{"playerId", b.id}, {"amountWon", "18"}, {"tournamentId", quick}, {"winner", "1"}, {"gameId", "room-h"},
                         {"gameStatus", "won"}, {"note", "Win Carrom-room-h"}, {"players", "[]"}, {"gameStatus", "win"}},
                        b.token);
  ASSERT_TRUE(lb.success()) << lb.body;
  EXPECT_EQ(kit::QueryRows(s.dbFile(), "SELECT game_status, result_status FROM leaderboard")[0], json({"won", "win"}));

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

}  // namespace
