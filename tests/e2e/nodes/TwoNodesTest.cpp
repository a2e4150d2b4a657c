// Two service nodes behind no balancer at all: one bot talks to node A, the other to node B,
// both share one PostgreSQL store and one Redis server (started by this binary on loopback).
// They are seated in one room and play carrom to the end, and the winner is paid once, while
// node A drains (its health says so, it takes no new connection, it stops once the match is
// over); when node B is killed mid-match, the bot on A gets a walk-over paid once.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "BotProcess.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/LedgerChecks.h"
#include "testsupport/PostgresServer.h"
#include "testsupport/RedisServer.h"
#include "testsupport/TempDir.h"

namespace {

using e2e::BotProcess;
using e2e::Clock;
using e2e::ordered_json;
namespace fs = std::filesystem;

// Sets both the tournament's length, written in minutes (45 / 60.0 = 0.75), and the allowance the
// first test gives a match to end.
constexpr int kMatchSeconds = 45;
// Handed to both nodes as --wait-seconds, and added to each wait for the first shots, which makes
// 4 + 60 = 64 s.
constexpr int kWaitSeconds = 4;

using Rows = std::vector<std::vector<std::string>>;

// Runs one statement on a connection of its own and returns the cells as text, so callers compare
// with "0" or "1800" and not with numbers. A statement without a result set, such as the INSERT in
// SetUp, returns no rows. A failed connection or statement is recorded as a test failure and also
// returns no rows.
Rows Sql(const std::string& url, const std::string& sql) {
  PGconn* c = PQconnectdb(url.c_str());
  Rows rows;
  if (PQstatus(c) == CONNECTION_OK) {
    PGresult* r = PQexec(c, sql.c_str());
    if (PQresultStatus(r) == PGRES_TUPLES_OK) {
      for (int i = 0; i < PQntuples(r); ++i) {
        rows.emplace_back();
        for (int k = 0; k < PQnfields(r); ++k) rows.back().push_back(PQgetvalue(r, i, k));
      }
    } else if (PQresultStatus(r) != PGRES_COMMAND_OK) {
      ADD_FAILURE() << "sql failed: " << PQresultErrorMessage(r) << sql;
    }
    // The cells were copied into strings above; the pointers from PQgetvalue die with the result.
    PQclear(r);
  } else {
    ADD_FAILURE() << "cannot reach the store: " << PQerrorMessage(c);
  }
  // libpq wants this after a failed connection too, and only once its error message has been read.
  PQfinish(c);
  return rows;
}

// One plain HTTP/1.1 request on loopback; the status and the body (empty status on failure).
std::pair<int, std::string> HttpGet(int port, const std::string& target, const std::string& headers = "") {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return {0, ""};
  // Limits each recv, not the whole reply: after 5 s of silence the read loop ends with whatever
  // has arrived.
  timeval timeout{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string reply;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    // The read loop ends when the server closes, so a plain request asks for that. A caller that
    // brings its own Connection header, as kUpgrade does, keeps it and no second one is added.
    const std::string connection = headers.find("Connection:") == std::string::npos ? "Connection: close\r\n" : "";
    const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + connection + headers + "\r\n";
    // With MSG_NOSIGNAL a peer that has already closed gives an error here; without it SIGPIPE
    // could end the whole test binary.
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
      char buf[4096];
      for (ssize_t n; (n = recv(fd, buf, sizeof buf, 0)) > 0;) reply.append(buf, static_cast<std::size_t>(n));
    }
  }
  close(fd);
  if (reply.rfind("HTTP/1.1 ", 0) != 0) return {0, reply};
  const auto body = reply.find("\r\n\r\n");
  // The status starts after the nine characters of "HTTP/1.1 ", and atoi stops at the space behind
  // it: "HTTP/1.1 503 Service Unavailable" gives 503.
  return {std::atoi(reply.c_str() + 9), body == std::string::npos ? "" : reply.substr(body + 4)};
}

// Each header ends in its own line break, because HttpGet adds only the blank line that closes the
// request.
constexpr const char* kUpgrade =
    "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
    "Sec-WebSocket-Version: 13\r\n";

// Gives each test its own database, log folder and pair of nodes, on PostgreSQL and Redis servers
// reached through Shared(). The bots start only when a test calls StartBots, so a test can first
// work on the nodes alone.
class TwoNodes : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* pg = testsupport::PostgresServer::Shared();
    // A skip leaves SetUp at once, yet TearDown still runs; that is why it checks its pointers and
    // the folder before using them.
    if (!pg) GTEST_SKIP() << "two-node run skipped: " << testsupport::PostgresServer::Problem();
    auto* redis = testsupport::RedisServer::Shared();
    if (!redis) GTEST_SKIP() << "two-node run skipped: " << testsupport::RedisServer::Problem();
    dir = testsupport::FreshTestFolder("vantrelo-nodes");
    store = pg->NewDatabaseUrl();
    nodeA = StartNode("a", redis->address());
    ASSERT_TRUE(nodeA->running());
    // ₹10 entry (₹2 of it from the bonus), ₹18 prize, a 45 s match, no computer players.
    Sql(store,
        "INSERT INTO tournaments (id, name, game_type, mode, bet_amount, bonus_deduction, players, winner,"
        " winner_row, time, complexity, interval_minutes, bot, active, sort, created_at, updated_at)"
        " VALUES ('e2e', 'E2E Carrom', 'Carrom', 1, 1000, 200, 2, 1, '[1800]', " +
            std::to_string(kMatchSeconds / 60.0) + ", 1, 1, 0, 1, -10, 0, 0)");
    // Node A was already running when the tournament row was written, while node B finds it there
    // from its start.
    nodeB = StartNode("b", redis->address());
    ASSERT_TRUE(nodeB->running());
  }
  // A bot on each node, looking for the same match.
  void StartBots() {
    a = std::make_unique<BotProcess>(nodeA->url(), 101, dir / "bot-a.log");
    b = std::make_unique<BotProcess>(nodeB->url(), 202, dir / "bot-b.log");
  }
  void TearDown() override {
    // The stories and logs have to be printed before the resets and the folder's removal below.
    // After a failure the folder stays on disk.
    if (HasFailure() && a && b) std::cerr << "=== bot a\n" << a->Story() << "=== bot b\n" << b->Story();
    if (HasFailure() && nodeA) std::cerr << Tail("node-a.log") << Tail("node-b.log");
    a.reset();
    b.reset();
    nodeA.reset();
    nodeB.reset();
    if (!HasFailure() && !dir.empty()) fs::remove_all(dir);
  }

  std::unique_ptr<testsupport::ChildServer> StartNode(const std::string& name, const std::string& redis) {
    // With exec the server takes the shell's place and keeps its process id, so the SIGUSR1 and
    // SIGKILL of the tests reach the server and not a shell around it. Port 0 lets the system pick
    // a free port, so two nodes never ask for the same one.
    const std::string command = std::string("VANTRELO_REDIS_PASSWORD=") + testsupport::RedisServer::kPassword + " exec '" +
                                VANTRELO_SERVER_BIN + "' --db '" + store +
                                "' --sandbox --port 0 --wait-seconds " + std::to_string(kWaitSeconds) + " --redis " + redis +
                                " --node " + name + " 2> '" + (dir / ("node-" + name + ".log")).string() + "'";
    return std::make_unique<testsupport::ChildServer>(std::vector<std::string>{"/bin/sh", "-c", command},
                                                      "vantrelo-server listening on 127.0.0.1:");
  }
  std::string Tail(const std::string& file) const { return "=== " + file + "\n" + e2e::LogTail(dir / file, 40); }
  // Both bots must have been started, as they are dereferenced here.
  bool Until(const std::function<bool()>& pred, double seconds) {
    return e2e::ReadBothUntil(*a, *b, pred, seconds);
  }
  // Taken from the first sign-in event; empty if the bot never signed in.
  static std::string Player(const BotProcess& bot) {
    const auto in = bot.Events("signed_in");
    return in.empty() ? std::string() : in.front().value("player", std::string());
  }
  // Winnings journals of the room, by player, once booked (the agreed result may come late).
  std::map<std::string, std::vector<std::string>> Winnings(const std::string& room, std::size_t players) {
    std::map<std::string, std::vector<std::string>> out;
    const auto end = Clock::now() + std::chrono::seconds(20);
    do {
      // Each round reads all the rows afresh, so without this a payment seen twice would look like
      // two payments.
      out.clear();
      for (const auto& row : Sql(store, "SELECT player_id, amount FROM journals WHERE kind = 'winnings' AND game_id = '" + room + "'"))
        out[row[0]].push_back(row[1]);
      // Counts players, not payments: a player paid twice is one key with two amounts, which the
      // callers' checks then catch. If time runs out, what was found so far is returned.
      if (out.size() >= players) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    } while (Clock::now() < end);
    return out;
  }
  void ExpectLedgerBalances() {
    EXPECT_EQ(Sql(store, "SELECT COUNT(*) FROM (SELECT journal_id FROM postings GROUP BY journal_id HAVING SUM(amount) != 0) AS g")[0][0], "0");
    // SUM over no rows is NULL, which would read as an empty string and not as "0".
    EXPECT_EQ(Sql(store, "SELECT COALESCE(SUM(amount), 0) FROM postings")[0][0], "0");
    EXPECT_EQ(Sql(store, testsupport::kKeptFiguresOffTheJournals)[0][0], "0") << "balances or open entries off the journals";
  }

  fs::path dir;
  std::string store;
  std::unique_ptr<testsupport::ChildServer> nodeA, nodeB;
  std::unique_ptr<BotProcess> a, b;
};

TEST_F(TwoNodes, PlayersOnTwoNodesShareARoomPlayToTheEndAndTheWinnerIsPaidOnceWhileNodeADrains) {
  StartBots();
  // A shot seen by both bots means the match is under way on both nodes before one is drained.
  ASSERT_TRUE(Until([&] { return !a->Events("shot").empty() && !b->Events("shot").empty(); }, kWaitSeconds + 60));
  EXPECT_EQ(HttpGet(nodeA->port(), "/health").first, 200);
  kill(nodeA->process().pid(), SIGUSR1);  // the operator takes node A out
  const auto end = Clock::now() + std::chrono::seconds(10);
  auto health = HttpGet(nodeA->port(), "/health");
  while (health.first != 503 && Clock::now() < end) {
    // Bot a's output is still taken in between the health requests.
    a->Read(50);
    health = HttpGet(nodeA->port(), "/health");
  }
  EXPECT_EQ(health.first, 503) << health.second;
  EXPECT_NE(health.second.find("\"draining\""), std::string::npos) << health.second;
  // A full websocket handshake, so the refusal is seen at the door a player would use and not only
  // in the health reply.
  EXPECT_EQ(HttpGet(nodeA->port(), "/mgpio/?EIO=4&transport=websocket", kUpgrade).first, 503) << "no new player on A";
  EXPECT_EQ(HttpGet(nodeB->port(), "/health").first, 200);

  ASSERT_TRUE(Until([&] { return a->Result() && b->Result(); }, kWaitSeconds + kMatchSeconds + 60));
  EXPECT_EQ(a->Wait(20), 0);
  EXPECT_EQ(b->Wait(20), 0);
  const ordered_json& ra = *a->Result();
  const ordered_json& rb = *b->Result();
  EXPECT_EQ(ra["room"], rb["room"]) << "one room over both nodes";
  // Seats are 1 and 2, so the sum 3 means different seats; a shared seat would give 2 or 4.
  EXPECT_EQ(ra["seat"].get<int>() + rb["seat"].get<int>(), 3);
  EXPECT_EQ(ra["scores"], rb["scores"]);
  EXPECT_EQ(ra["walkover"], false);
  EXPECT_EQ(rb["walkover"], false);
  // Every settled shot went through both nodes and reads alike on both phones.
  const auto sa = a->Events("shot"), sb = b->Events("shot");
  ASSERT_FALSE(sa.empty());
  // Must stop the test on a mismatch, since the loop below indexes both lists by the length of the
  // first.
  ASSERT_EQ(sa.size(), sb.size());
  for (std::size_t k = 0; k < sa.size(); ++k)
    for (const char* member : {"shot", "by", "scores", "pieces", "queen", "foul"}) EXPECT_EQ(sa[k][member], sb[k][member]) << k;

  const int s1 = ra["scores"][0], s2 = ra["scores"][1];
  const std::string room = ra["room"];
  // Unequal scores leave one player to pay; a draw pays both, so the wait is then for two.
  const auto won = Winnings(room, s1 != s2 ? 1 : 2);
  if (s1 != s2) {
    const std::string winner = ra["outcome"] == "win" ? Player(*a) : Player(*b);
    ASSERT_EQ(won.size(), 1u) << "one player is paid";
    ASSERT_TRUE(won.count(winner));
    // Comparing the whole list checks amount and count together: a second payment would give two
    // entries and fail.
    EXPECT_EQ(won.at(winner), (std::vector<std::string>{"1800"}));
  } else {
    for (const auto& [player, amounts] : won) EXPECT_EQ(amounts.size(), 1u) << player;
  }
  ExpectLedgerBalances();
  // Its one match over and its player gone, the drained node stops by itself.
  EXPECT_EQ(nodeA->process().Wait(std::chrono::seconds(30)), 0);
}

TEST_F(TwoNodes, KillingNodeBMidMatchGivesThePlayerOnAAWalkOverPaidOnce) {
  StartBots();
  ASSERT_TRUE(Until([&] { return !a->Events("shot").empty() && !b->Events("shot").empty(); }, kWaitSeconds + 60));
  nodeB->Kill();  // SIGKILL: no goodbye to Redis, no departure recorded by B
  // Bot b goes down with its node, but the events it already reported stay readable; its player id
  // is needed below.
  b->Kill();
  ASSERT_TRUE(Until([&] { return a->Result() != nullptr; }, 40));
  EXPECT_EQ(a->Wait(20), 0);
  const ordered_json& r = *a->Result();
  EXPECT_EQ(r["outcome"], "win") << r.dump();
  // Tells this win from one on points after a match played to its end.
  EXPECT_EQ(r["walkover"], true) << r.dump();
  const std::string room = r["room"];
  const auto won = Winnings(room, 1);
  ASSERT_EQ(won.size(), 1u);
  ASSERT_TRUE(won.count(Player(*a)));
  EXPECT_EQ(won.at(Player(*a)), (std::vector<std::string>{"1800"}));
  // Not limited to the room: the database is new for this test, so any winnings of b would be
  // wrong.
  EXPECT_EQ(Sql(store, "SELECT COUNT(*) FROM journals WHERE kind = 'winnings' AND player_id = '" + Player(*b) + "'")[0][0], "0");
  ExpectLedgerBalances();
}

TEST_F(TwoNodes, ARedisRestartShowsInHealthUntilTheNodeHasSubscribedAgain) {
  auto* redis = testsupport::RedisServer::Shared();
  // "status" of /health, once it has gone `want` within 20 s.
  auto healthBecomes = [&](int port, int want) {
    auto health = HttpGet(port, "/health");
    for (const auto end = Clock::now() + std::chrono::seconds(20); health.first != want && Clock::now() < end;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      health = HttpGet(port, "/health");
    }
    EXPECT_EQ(health.first, want) << health.second;
    // Parsing without exceptions turns an empty or non-JSON body into a value that is no object,
    // and the status then comes back as an empty string.
    const auto body = ordered_json::parse(health.second, nullptr, false);
    return body.is_object() ? body.value("status", std::string()) : std::string();
  };
  EXPECT_EQ(healthBecomes(nodeA->port(), 200), "ok");
  redis->Kill();
  EXPECT_EQ(healthBecomes(nodeA->port(), 503), "rooms unavailable");
  EXPECT_EQ(healthBecomes(nodeB->port(), 503), "rooms unavailable");
  // The server is shared with the other tests, so it has to be running again before this one goes
  // on.
  ASSERT_TRUE(redis->Restart());
  EXPECT_EQ(healthBecomes(nodeA->port(), 200), "ok");
  EXPECT_EQ(healthBecomes(nodeB->port(), 200), "ok");
  // Back on their feet, the nodes seat players across each other again and play on.
  StartBots();
  // The first shots on both sides show that messages cross between the nodes again, which a
  // healthy status alone would not.
  ASSERT_TRUE(Until([&] { return !a->Events("shot").empty() && !b->Events("shot").empty(); }, kWaitSeconds + 60));
  const auto sa = a->Events("shot"), sb = b->Events("shot");
  EXPECT_EQ(sa.front()["shot"], sb.front()["shot"]);
}

}  // namespace
