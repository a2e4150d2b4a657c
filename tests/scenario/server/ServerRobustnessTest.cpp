// Bad input and overlapping requests: clear refusals, nothing written, the ledger stays balanced.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <random>
#include <thread>

#include "ServerKit.h"
#include "testsupport/LedgerChecks.h"

namespace {

using kit::json;
using kit::Reply;

// Sends malformed, oversized, unauthorised and overlapping requests to a fresh service with one
// signed-up player, and judges the outcome by the answers and by the database behind them. The
// refusal tests count rows first, send the bad requests, then check that the count is unchanged
// and a plain read still works. The overlap test cannot know which requests will win, so it keeps
// its own sum from the answers and compares wallet and ledger with it once the threads have ended.
struct Robust : ::testing::Test {
  kit::Running s{/*sandbox=*/true, /*seed=*/true};
  kit::Client& c = s.client();
  kit::Player a = s.SignUp("919300000001");

  std::string Tournament(const std::string& name) {
    const Reply t = c.Get("/api/v1/players/tournaments", a.token);
    for (const auto& row : t.data())
      if (row["name"] == name) return row["_id"];
    return "";
  }
  // Rows of every table that a refused request could have touched.
  std::int64_t Written() {
    // One sum over nine tables shows an insert into one of them. It counts rows, so a change
    // inside an existing row does not move it.
    return kit::QueryInt(s.dbFile(),
                         "SELECT (SELECT COUNT(*) FROM journals) + (SELECT COUNT(*) FROM postings) + (SELECT COUNT(*) FROM orders)"
                         " + (SELECT COUNT(*) FROM tickets) + (SELECT COUNT(*) FROM poll_votes) + (SELECT COUNT(*) FROM withdrawals)"
                         " + (SELECT COUNT(*) FROM referrals) + (SELECT COUNT(*) FROM leaderboard) + (SELECT COUNT(*) FROM players)");
  }
  // The read needs a token, so it shows that the player's session has survived as well as the
  // service.
  bool StillServing() { return c.Get("/api/v1/players/profile", a.token).success(); }
};

TEST_F(Robust, MalformedBodiesWrongTypesAndMissingFields) {
  const std::int64_t before = Written();
  struct Case {
    const char* what;
    std::string path, body, type;
    long status;
  };
  const std::string auth = "/api/v1/auth/player/";
  // Amounts are plain decimal rupees with whole paise: 1.005 would be 100.5 paise, and 1e3 is
  // refused although it is a number. In the profile row %00 decodes to a zero byte.
  const Case cases[] = {
      {"malformed JSON", auth + "register", "{\"phone\": \"9191", "application/json", 400},
      {"JSON array", auth + "register", "[1,2,3]", "application/json", 400},
      {"number instead of text", auth + "register", R"({"phone":919876543210,"deviceToken":"d"})", "application/json", 400},
      {"null member", auth + "verify", R"({"phone":null,"code":"1234"})", "application/json", 400},
      {"missing code", auth + "verify", R"({"phone":"919876543210"})", "application/json", 400},
      {"unknown body type", auth + "register", "phone=919876543210", "text/plain", 415},
      {"broken multipart", "/api/v1/players/ticket/add", "--x\r\nnonsense", "multipart/form-data; boundary=x", 400},
      {"debit without amount", "/api/v1/players/debit", "gameId=r1&note=n", "application/x-www-form-urlencoded", 400},
      {"debit of text", "/api/v1/players/debit", "amount=ten&gameId=r1", "application/x-www-form-urlencoded", 400},
      {"negative debit", "/api/v1/players/debit", "amount=-10&gameId=r1", "application/x-www-form-urlencoded", 400},
      {"sub-paisa credit", "/api/v1/players/credit", "amount=1.005&gameId=r1", "application/x-www-form-urlencoded", 400},
      {"exponent amount", "/api/v1/players/reverse", "amount=1e3&gameId=r1", "application/x-www-form-urlencoded", 400},
      {"control characters", "/api/v1/players/profile", "firstName=a%00b", "application/x-www-form-urlencoded", 400},
      {"withdraw to nowhere", "/api/v1/players/withdraw/request", "amount=10&to=moon", "application/x-www-form-urlencoded", 400},
  };
  for (const auto& cs : cases) {
    // Sent raw, because the form helper takes fields and could not build broken bodies. The valid
    // token goes along, so a refusal is about the body and not the caller.
    Reply r = c.PostRaw(cs.path, cs.body, cs.type, a.token);
    EXPECT_EQ(r.status, cs.status) << cs.what << ": " << r.body;
    EXPECT_FALSE(r.success()) << cs.what;
    EXPECT_FALSE(r.error().empty()) << cs.what;
  }
  EXPECT_EQ(Written(), before);
  EXPECT_TRUE(StillServing());
  EXPECT_EQ(c.Get("/api/v1/players/nothing-here", a.token).status, 404);
  EXPECT_EQ(c.Get("/api/v1/players/debit", a.token).status, 405);
}

TEST_F(Robust, BodiesOverTheLimitAreRefusedBeforeTheyAreRead) {
  const std::int64_t before = Written();
  // 70 × 1024 = 71,680 letters exceed the limit on the body, hence 413. The 51 letters further
  // down pass it and break the field's own limit, hence 400.
  Reply big = c.PostForm("/api/v1/players/profile", {{"firstName", std::string(70 * 1024, 'a')}}, a.token);
  EXPECT_EQ(big.status, 413);
  // The prefix is how a JPEG begins, so the upload is turned down for its 9 MiB and not for its
  // type.
  const std::string jpeg = std::string("\xFF\xD8\xFF", 3) + std::string(9 * 1024 * 1024, 'x');
  Reply upload = c.PostMultipart("/api/v1/players/ticket/add", {{"subject", "s"}, {"description", "d"}}, "a.jpg", jpeg, a.token);
  EXPECT_TRUE(upload.status == 413 || upload.status == 0) << upload.status;  // the server may close before curl finishes
  Reply longField = c.PostForm("/api/v1/players/profile", {{"firstName", std::string(51, 'a')}}, a.token);
  EXPECT_EQ(longField.status, 400);
  EXPECT_EQ(Written(), before);
  EXPECT_TRUE(StillServing());
}

TEST_F(Robust, EveryAuthorisedPathRefusesAWrongOrMissingToken) {
  const std::int64_t before = Written();
  const std::vector<std::string> gets = {
      "players/profile", "players/tournaments", "players/banners", "players/pollList", "players/couponlist/bonus",
      "players/ticket/", "players/page", "players/myrefrer", "players/winnertop", "players/versionlist", "players/online",
      "transactions/player", "notifications/player", "games/leaderboard"};
  const std::vector<std::string> posts = {
      "players/pin", "players/profile", "players/profile/pan", "players/profile/aadhaar", "players/sendotp", "players/refer",
      "players/debit", "players/debitBonus", "players/creditBonus", "players/reverse", "players/credit",
      "players/saveleaderboard", "players/addMoney", "players/paymentadd", "players/membership", "players/bank",
      "players/wallet", "players/withdraw/request", "players/poll", "players/ticket/add", "players/notification/clearall",
      "players/gamestatus", "payments/acos/payin", "payments/cashfree/token", "payments/upiman/getlink"};
  // One form serves the whole list of posts, so a path also gets fields meant for others. The
  // answer must be 401 whether the form is plausible, as here, or broken, as in the last loop.
  const kit::Fields fields = {{"amount", "10"}, {"gameId", "r1"}, {"id", "x"}, {"orderId", "x"}, {"phone", "919999999999"},
                              {"pin", "1234"}, {"referId", "X"}, {"to", "upi"}, {"upiId", "a@b"}, {"subject", "s"},
                              {"description", "d"}, {"playerId", "p"}, {"panName", "n"}, {"panNumber", "ABCDE1234F"},
                              {"aadharName", "n"}, {"aadharNumber", "123456789012"}, {"walletName", "w"}, {"walletAddress", "1"},
                              {"paymentId", "p"}, {"bankIfc", "SBIN0001234"}, {"bankName", "b"}, {"bankAccount", "123456"},
                              {"bankAccountHolder", "h"}, {"logType", "bonus"}};
  // No token, 64 equal letters, the player's own token shifted by one character, and a short one:
  // 4 × (14 + 25 + 25) = 256 requests.
  for (const std::string& token : {std::string(), std::string(64, 'f'), a.token.substr(1) + "0", std::string("short")}) {
    for (const auto& p : gets) EXPECT_EQ(c.Get("/api/v1/" + p, token).status, 401) << p << " token " << token.size();
    for (const auto& p : posts) EXPECT_EQ(c.PostForm("/api/v1/" + p, fields, token).status, 401) << p << " token " << token.size();
    // A form the path would refuse tells a caller without a token nothing either.
    for (const auto& p : posts)
      EXPECT_EQ(c.PostForm("/api/v1/" + p, {{"amount", "ten"}}, token).status, 401) << p << " bad form, token " << token.size();
  }
  EXPECT_EQ(Written(), before);
  EXPECT_TRUE(StillServing());
}

TEST_F(Robust, SqlMetacharactersInEveryTextFieldAreJustText) {
  // Pasted into SQL, this would close a string, add a statement and open a comment. It has 38
  // characters, so the cuts to 40 and 90 below leave it whole.
  const std::string evil = "x'); DROP TABLE players; --\" OR 1=1 /*";
  const std::int64_t before = Written();
  // Refused paths write nothing.
  EXPECT_EQ(c.Get("/api/v1/auth/getbyphone?phone=" + std::string("91%27%20OR%20%271%27%3D%271") + "&deviceToken=x").error(),
            "Player not found");
  for (const char* path : {"players/debit", "players/debitBonus", "players/reverse", "players/credit"})
    EXPECT_FALSE(c.PostForm(std::string("/api/v1/") + path, {{"amount", "1"}, {"gameId", evil}, {"note", evil}, {"logType", evil}},
                            a.token).success()) << path;
  EXPECT_FALSE(c.PostForm("/api/v1/players/creditBonus", {{"amount", "2"}, {"note", evil}, {"logType", "refund"}}, a.token).success());
  EXPECT_FALSE(c.PostForm("/api/v1/players/poll", {{"id", evil}}, a.token).success());
  EXPECT_FALSE(c.PostForm("/api/v1/players/refer", {{"referId", evil}}, a.token).success());
  EXPECT_FALSE(c.PostForm("/api/v1/players/addMoney", {{"orderId", evil}}, a.token).success());
  EXPECT_FALSE(c.PostJson("/api/v1/players/checkpin", {{"pin", evil}, {"token", evil}, {"playerId", evil}}).success());
  EXPECT_FALSE(c.PostJson("/api/v1/auth/player/verify", {{"phone", evil}, {"code", evil}}).success());
  EXPECT_EQ(Written(), before);

  // Accepted text is stored as it came.
  Reply saved = c.PostForm("/api/v1/players/profile", {{"firstName", evil.substr(0, 40)}, {"lastName", evil.substr(0, 40)},
                                                       {"gender", "o'ther"}, {"state", evil}, {"country", "9'1"}}, a.token);
  ASSERT_TRUE(saved.success()) << saved.body;
  EXPECT_EQ(c.Get("/api/v1/players/profile", a.token).data()["state"], evil);
  ASSERT_TRUE(c.PostForm("/api/v1/players/ticket/add", {{"subject", evil}, {"description", evil}}, a.token).success());
  EXPECT_EQ(c.Get("/api/v1/players/ticket/", a.token).data()[0]["subject"], evil);
  ASSERT_TRUE(c.PostForm("/api/v1/players/wallet", {{"walletName", evil}, {"walletAddress", evil.substr(0, 90)}}, a.token).success());
  ASSERT_TRUE(c.PostForm("/api/v1/players/saveleaderboard", {{"playerId", evil}, {"gameId", evil}, {"note", evil}, {"players", evil},
                                                             {"gameStatus", "won"}, {"gameStatus", evil.substr(0, 20)}}, a.token).success());
  EXPECT_EQ(kit::QueryInt(s.dbFile(), "SELECT COUNT(*) FROM players"), 1);
  EXPECT_TRUE(StillServing());
}

// The requests overlap on two nodes that share the store, as behind a load balancer.
TEST_F(Robust, OverlappingDebitsRefundsAndCreditsKeepTheLedgerExact) {
  const std::string quick = Tournament("Carrom Quick");  // fee 10, prize 18
  // Held until the end of the test, because half of the workers use this node's address.
  const auto second = s.AnotherNode();
  constexpr int kRooms = 30;
  struct Op {
    std::string path, amount, room;
  };
  std::vector<Op> ops;
  for (int i = 0; i < kRooms; ++i) {
    const std::string room = "race-" + std::to_string(i);
    s.Seat(room, quick, a);
    // Each room gets 3 + 2 + 2 requests, 30 × 7 = 210 in all. The repeats compete: a room holds
    // one fee at a time, and a refund needs a fee to give back.
    for (int k = 0; k < 3; ++k) ops.push_back({"debit", "10", room});
    for (int k = 0; k < 2; ++k) ops.push_back({"reverse", "10", room});
    for (int k = 0; k < 2; ++k) ops.push_back({"credit", "18", room});
  }
  // The fixed seed keeps the order of the list from run to run; the timing between the threads
  // still varies.
  std::shuffle(ops.begin(), ops.end(), std::mt19937(7));
  std::atomic<std::size_t> next{0};
  std::mutex m;
  // Whole paise keep the sum exact: the starting ₹550 is 55,000.
  long long expectedPaise = 55000;
  std::map<std::string, int> winsPerRoom;
  std::vector<std::thread> workers;
  for (int t = 0; t < 8; ++t) {
    workers.emplace_back([&, t] {
      // Even threads talk to the first node, odd ones to the second, four each.
      kit::Client client(t % 2 == 0 ? c.base() : second->BaseUrl());
      for (std::size_t i; (i = next++) < ops.size();) {
        const Op& op = ops[i];
        Reply r = client.PostForm("/api/v1/players/" + op.path,
                                  {{"amount", op.amount}, {"gameId", op.room}, {"note", "n " + op.room}, {"logType", "x"},
                                   {"gameStatus", "WON"}, {"tournamentId", ""}, {"adminCommision", "2"}},
                                  a.token);
        // A refusal also comes with status 200 and is told by success(). A failed ASSERT ends this
        // worker alone, while the others go on.
        ASSERT_EQ(r.status, 200) << r.body;
        if (!r.success()) continue;
        // Taken after the answer, so the lock guards the tallies without making the requests wait
        // for each other.
        std::lock_guard lock(m);
        const long long paise = std::stoll(op.amount) * 100;
        if (op.path == "credit") {
          ++winsPerRoom[op.room];  // a claim, booked once the match begins
        } else {
          expectedPaise += op.path == "debit" ? -paise : paise;
        }
      }
    });
  }
  for (auto& w : workers) w.join();
  // The rooms' matches begin: a claim whose fee was still in its room is paid (alone where
  // computer players are allowed), one whose fee came back is refused.
  s.Advance(8000);
  s.service().SettleDue();
  // Which claims are paid depends on the order in which the requests landed, so the number is read
  // back and checked against rooms and fees below.
  const std::int64_t paidClaims = kit::QueryInt(s.dbFile(), "SELECT COUNT(*) FROM claims WHERE status = 'paid'");
  EXPECT_EQ(kit::QueryInt(s.dbFile(), "SELECT COUNT(*) FROM claims WHERE status = 'waiting'"), 0);
  expectedPaise += paidClaims * 1800;

  const json wallet = c.Get("/api/v1/players/profile", a.token).data();
  // Adding 0.5 before the cast rounds, so 55,799.999 becomes 55,800 and not 55,799. This needs a
  // balance that is not negative: at one fee a room, the 30 rooms hold at most 300 of the 550.
  EXPECT_EQ(static_cast<long long>(wallet["balance"].get<double>() * 100 + 0.5), expectedPaise);
  for (const auto& [room, wins] : winsPerRoom) EXPECT_EQ(wins, 1) << room;
  const auto& db = s.dbFile();
  // Zero over the whole table could hide two journals that are off in opposite directions, so the
  // next query looks at each journal.
  EXPECT_EQ(kit::QueryInt(db, "SELECT COALESCE(SUM(amount), 0) FROM postings"), 0);
  EXPECT_EQ(kit::QueryInt(db, "SELECT COUNT(*) FROM (SELECT journal_id FROM postings GROUP BY journal_id HAVING SUM(amount) != 0) AS g"), 0);
  const std::int64_t sumOfMovements = kit::QueryInt(db, "SELECT SUM(amount) FROM postings WHERE account LIKE 'player:" + a.id + ":%'");
  EXPECT_EQ(sumOfMovements, expectedPaise);
  EXPECT_EQ(kit::QueryInt(db, testsupport::kKeptFiguresOffTheJournals), 0) << "balances or open entries off the journals";
  EXPECT_EQ(kit::QueryInt(db, "SELECT COUNT(*) FROM (SELECT game_id FROM journals WHERE kind = 'winnings' GROUP BY game_id"
                              " HAVING COUNT(*) > 1) AS g"), 0) << "no credit paid twice";
  // Entries that no refund refers to are fees still held; a room may hold 1,000 paise, one fee of
  // 10.
  EXPECT_EQ(kit::QueryInt(db, "SELECT COUNT(*) FROM (SELECT game_id FROM journals WHERE kind = 'entry' AND id NOT IN"
                              " (SELECT ref_id FROM journals WHERE kind = 'refund') GROUP BY game_id HAVING SUM(amount) > 1000) AS g"), 0)
      << "no room holds more than one fee of the player";
  EXPECT_EQ(kit::QueryInt(db, "SELECT COUNT(*) FROM rooms WHERE settled_at > 0"), paidClaims);
  EXPECT_EQ(kit::QueryInt(db, "SELECT COUNT(*) FROM claims c WHERE status = 'paid' AND NOT EXISTS (SELECT 1 FROM journals e"
                              " WHERE e.game_id = c.room_id AND e.kind = 'entry' AND e.id NOT IN (SELECT ref_id FROM journals"
                              " WHERE kind = 'refund'))"), 0)
      << "no prize for a room whose fee was refunded";
}

// A service stopped the moment it has answered, again and again: its listener's last accept is
// still pending then, holding a socket of a connection thread's context, and stopping must not
// free that context first (the address checker catches it, in about one run of three on a busy
// core).
TEST(RobustStop, AServiceStoppedRightAfterItAnswersShutsDownCleanly) {
  // The stop comes at the end of each round, when s goes out of scope. A bad one shows as a crash
  // or a checker's report, not as a failed EXPECT.
  for (int i = 0; i < 60; ++i) {
    kit::Running s{/*sandbox=*/true, /*seed=*/false};
    ASSERT_EQ(s.client().Get("/health").status, 200) << "round " << i;
  }
}

}  // namespace
