// Two vantrelo-bot processes play a carrom match through vantrelo-server (child processes, loopback,
// a temp SQLite file, short waits): two matches in a row, both bots reach each result, agree on every
// settled shot, and the ledger pays each winner once and balances. The walk-over variant kills one
// bot by its pid. Alone in a tournament with computer players, a bot plays the service's computer.
// Two fruit bots race for the higher score and end on the same two scores. Two snakes bots tell
// the same story turn by turn.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>
#include <nlohmann/json.hpp>

#include "BotProcess.h"
#include "DelayProxy.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/LedgerChecks.h"
#include "testsupport/TempDir.h"
#include "testsupport/TournamentRows.h"

namespace fs = std::filesystem;
using e2e::BotProcess;
using nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

namespace {

// Seat 1's and seat 2's copies of a piece may differ this much (world units; a piece's radius is
// 0.084): the watching phone follows the shooter's states, sent on one step in eleven.
constexpr double kPositionTolerance = 0.02;
constexpr int kMatchSeconds = 45;  // the tournament's match length
constexpr int kWaitSeconds = 4;    // the room's wait before the match

// The reference service on its own database with one carrom tournament, the first card of the lobby;
// its log goes to a file of the test's folder.
class Match : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testsupport::FreshTestFolder("vantrelo-e2e");
    db = dir / "service.sqlite";
    serviceLog = dir / "service.log";
    // Through a shell that execs it (same pid), so the service's log lands in a file we read.
    const std::string command = std::string("exec '") + VANTRELO_SERVER_BIN + "' --db '" + db.string() +
                                "' --sandbox --port 0 --wait-seconds " + std::to_string(kWaitSeconds) + " 2> '" +
                                serviceLog.string() + "'";
    server = std::make_unique<testsupport::ChildServer>(std::vector<std::string>{"/bin/sh", "-c", command},
                                                        "vantrelo-server listening on 127.0.0.1:");
    ASSERT_TRUE(server->running());
    SQLite::Database d(db.string(), SQLite::OPEN_READWRITE);
    d.setBusyTimeout(5000);
    // ₹10 entry (₹2 of it from the bonus), ₹18 prize, a one-minute match, no computer players.
    testsupport::InsertTournament(d, {.id = "e2e", .name = "E2E Carrom", .minutes = kMatchSeconds / 60.0, .sort = -10});
  }
  // One more tournament of the service: ₹10 entry (₹2 of it from the bonus), ₹18 prize, two
  // players, no computer players, ordered before the others by `sort`.
  void AddTournament(const std::string& id, const std::string& name, const std::string& game, int seconds, int sort) {
    SQLite::Database d(db.string(), SQLite::OPEN_READWRITE);
    d.setBusyTimeout(5000);
    testsupport::InsertTournament(d, {.id = id, .name = name, .game = game, .minutes = seconds / 60.0, .sort = sort});
  }
  void TearDown() override {
    if (HasFailure() && a && b) std::cerr << Stories();
    if (HasFailure()) std::cerr << ServiceTail() << StoreRecord();
    a.reset();
    b.reset();
    server.reset();
    if (!HasFailure()) fs::remove_all(dir);
  }
  template <typename... Extra>
  void StartBots(Extra... extra) {
    a = std::make_unique<BotProcess>(server->url(), 101, dir / "bot-a.log", std::vector<std::string>{extra...});
    b = std::make_unique<BotProcess>(server->url(), 202, dir / "bot-b.log", std::vector<std::string>{extra...});
  }
  // The bot's finished matches: the shot lines of each and its result line.
  struct MatchLines {
    std::vector<ordered_json> shots;
    ordered_json result;
  };
  static std::vector<MatchLines> Played(const BotProcess& bot) {
    std::vector<MatchLines> out;
    MatchLines current;
    for (const auto& l : bot.lines) {
      if (!l.is_object()) continue;
      if (l.value("event", "") == "shot") current.shots.push_back(l);
      if (l.value("event", "") == "result") {
        current.result = l;
        out.push_back(std::move(current));
        current = {};
      }
    }
    return out;
  }
  // Reads both bots until pred holds, for at most `seconds`.
  bool Until(const std::function<bool()>& pred, double seconds) {
    return e2e::ReadBothUntil(*a, *b, pred, seconds);
  }
  std::string Stories() const { return "=== bot a\n" + a->Story() + "=== bot b\n" + b->Story(); }
  // Waits for both bots' results of a board-game match of `seconds`; both bots must end well,
  // in seats 1 and 2 of one room, with the same two scores.
  void ExpectBothResultsAgree(int seconds, ordered_json& ra, ordered_json& rb) {
    Until([&] { return a->Result() != nullptr && b->Result() != nullptr; }, kWaitSeconds + seconds + 90);
    ASSERT_EQ(a->Wait(20), 0) << Stories();
    ASSERT_EQ(b->Wait(20), 0) << Stories();
    ra = *a->Result();
    rb = *b->Result();
    EXPECT_EQ(ra["seat"].get<int>() + rb["seat"].get<int>(), 3) << Stories();
    EXPECT_EQ(ra["room"], rb["room"]);
    EXPECT_EQ(ra["scores"], rb["scores"]) << Stories();
  }
  // One match of two bots through a delayed link (defined below).
  void PlayThroughADelayedLink(const std::vector<std::string>& extra);
  std::string ServiceTail() const { return "=== service log tail\n" + e2e::LogTail(serviceLog, 60); }
  // What the service's store holds of each room, for a failure's output: the seats' comings and
  // goings, the reports, the claims with their verdicts and the room's journals, in milliseconds
  // after the room's wait ended (its match counts as begun some seconds later).
  std::string StoreRecord() const {
    std::ostringstream out;
    out << "=== store record (ms after each room's wait)\n";
    try {
      SQLite::Database d(db.string(), SQLite::OPEN_READONLY);
      d.setBusyTimeout(5000);
      SQLite::Statement rooms(d, "SELECT id, starts_at, settled_at FROM rooms ORDER BY starts_at");
      while (rooms.executeStep()) {
        const std::string room = rooms.getColumn(0).getString();
        const std::int64_t at = rooms.getColumn(1).getInt64();
        const std::int64_t settled = rooms.getColumn(2).getInt64();
        out << "room " << room << " settled " << (settled > 0 ? std::to_string(settled - at) : "no") << '\n';
        const auto rows = [&](const char* label, const char* sql) {
          SQLite::Statement q(d, sql);
          q.bind(1, at);
          q.bind(2, room);
          while (q.executeStep()) {
            out << "  " << label;
            for (int c = 0; c < q.getColumnCount(); ++c) out << ' ' << q.getColumnName(c) << '=' << q.getColumn(c).getString();
            out << '\n';
          }
        };
        rows("seat", "SELECT player_id, joined_at - ?1 AS joined, CASE WHEN left_at > 0 THEN left_at - ?1 END AS left, house"
                     " FROM seats WHERE room_id = ?2 ORDER BY joined_at");
        rows("report", "SELECT player_id, outcome, reported_at - ?1 AS at FROM outcomes WHERE room_id = ?2");
        rows("claim", "SELECT id, player_id, amount, status, reason, created_at - ?1 AS created,"
                      " CASE WHEN decided_at > 0 THEN decided_at - ?1 END AS decided FROM claims WHERE room_id = ?2 ORDER BY id");
        rows("journal", "SELECT id, kind, player_id, amount, created_at - ?1 AS at FROM journals WHERE game_id = ?2 ORDER BY id");
      }
    } catch (const std::exception& e) {
      out << "unreadable: " << e.what() << '\n';
    }
    return out.str();
  }
  // The JSON lines the service's computer logged for a room ("computer <room> {...}").
  std::vector<ordered_json> ComputerLines(const std::string& room) const {
    std::vector<ordered_json> out;
    std::ifstream in(serviceLog);
    const std::string tag = " computer " + room + " ";
    for (std::string l; std::getline(in, l);) {
      const auto at = l.find(tag);
      if (at == std::string::npos) continue;
      out.push_back(ordered_json::parse(l.substr(at + tag.size()), nullptr, false));
    }
    return out;
  }

  // Every journal sums to zero, and so does the whole ledger.
  void ExpectLedgerBalances() {
    SQLite::Database d(db.string(), SQLite::OPEN_READONLY);
    SQLite::Statement off(d,
                          "SELECT COUNT(*) FROM (SELECT journal_id FROM postings GROUP BY journal_id"
                          " HAVING SUM(amount) != 0)");
    ASSERT_TRUE(off.executeStep());
    EXPECT_EQ(off.getColumn(0).getInt(), 0) << "journals whose postings do not sum to zero";
    SQLite::Statement all(d, "SELECT COALESCE(SUM(amount), 0) FROM postings");
    ASSERT_TRUE(all.executeStep());
    EXPECT_EQ(all.getColumn(0).getInt64(), 0);
    SQLite::Statement stored(d, testsupport::kKeptFiguresOffTheJournals);
    ASSERT_TRUE(stored.executeStep());
    EXPECT_EQ(stored.getColumn(0).getInt(), 0) << "balances or open entries off the journals";
  }
  // A walk-over result: the survivor wins, its prize is booked once, the one who went is paid
  // nothing, the room keeps no money and the ledger balances.
  void ExpectWalkOverPaidOnce(const ordered_json& r, BotProcess& survivor, BotProcess& gone) {
    EXPECT_EQ(r["outcome"], "win") << r.dump();
    EXPECT_EQ(r["walkover"], true) << r.dump();
    const std::string room = r["room"];
    const auto won = WinningsOnceBooked(room, 1);
    ASSERT_EQ(won.size(), 1u) << ServiceTail();
    ASSERT_TRUE(won.count(Player(survivor)));
    EXPECT_EQ(won.at(Player(survivor)), (std::vector<std::int64_t>{1800}));
    EXPECT_EQ(Balance("player:" + Player(gone) + ":winings"), 0);
    EXPECT_EQ(Balance("room:" + room), 0);
    ExpectLedgerBalances();
  }
  // Winnings journals of the room by player.
  std::map<std::string, std::vector<std::int64_t>> Winnings(const std::string& room) {
    std::map<std::string, std::vector<std::int64_t>> out;
    SQLite::Database d(db.string(), SQLite::OPEN_READONLY);
    SQLite::Statement q(d, "SELECT player_id, amount FROM journals WHERE kind = 'winnings' AND game_id = ?");
    q.bind(1, room);
    while (q.executeStep()) out[q.getColumn(0).getString()].push_back(q.getColumn(1).getInt64());
    return out;
  }
  // Winnings are booked once the result is agreed, which may come just after the bots are done.
  std::map<std::string, std::vector<std::int64_t>> WinningsOnceBooked(const std::string& room, std::size_t players,
                                                                       double seconds = 15) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    auto won = Winnings(room);
    while (won.size() < players && Clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      won = Winnings(room);
    }
    return won;
  }
  std::int64_t Balance(const std::string& account) {
    SQLite::Database d(db.string(), SQLite::OPEN_READONLY);
    SQLite::Statement q(d, "SELECT COALESCE(SUM(amount), 0) FROM postings WHERE account = ?");
    q.bind(1, account);
    return q.executeStep() ? q.getColumn(0).getInt64() : -1;
  }
  std::string Player(const BotProcess& bot) {
    const auto in = bot.Events("signed_in");
    return in.empty() ? std::string() : in.front().value("player", std::string());
  }

  fs::path dir, db, serviceLog;
  std::unique_ptr<testsupport::ChildServer> server;
  std::unique_ptr<BotProcess> a, b;
};

// The members every shot line starts with, in this order.
const std::vector<std::string> kShotMembers = {"event", "shot", "by", "scores", "pieces", "queen", "foul"};

void ExpectShotLineShape(const ordered_json& line) {
  std::vector<std::string> keys;
  for (auto it = line.begin(); it != line.end() && keys.size() < kShotMembers.size(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, kShotMembers) << line.dump();
  ASSERT_TRUE(line["scores"].is_array() && line["scores"].size() == 2) << line.dump();
  std::vector<std::string> piece;
  for (auto it = line["pieces"].begin(); it != line["pieces"].end(); ++it) piece.push_back(it.key());
  EXPECT_EQ(piece, (std::vector<std::string>{"black", "white", "red"})) << line.dump();
  const std::string queen = line["queen"];
  EXPECT_TRUE(queen == "on_board" || queen == "pending" || queen == "covered") << queen;
  EXPECT_TRUE(line["foul"].is_boolean());
  EXPECT_TRUE(line["by"] == 1 || line["by"] == 2) << line.dump();
}

// Both phones' lines of each settled shot say the same, the pieces within the tolerance.
void ExpectShotsAgree(const std::vector<ordered_json>& x, const std::vector<ordered_json>& y, std::size_t upTo) {
  ASSERT_GE(x.size(), upTo);
  ASSERT_GE(y.size(), upTo);
  for (std::size_t k = 0; k < upTo; ++k) {
    SCOPED_TRACE("shot " + std::to_string(k + 1));
    ExpectShotLineShape(x[k]);
    ExpectShotLineShape(y[k]);
    EXPECT_EQ(x[k]["shot"], static_cast<int>(k + 1));
    for (const char* member : {"shot", "by", "scores", "pieces", "queen", "foul", "colors", "digest"})
      EXPECT_EQ(x[k][member], y[k][member]) << member;
    EXPECT_EQ(x[k]["desyncs"], 0);
    EXPECT_EQ(y[k]["desyncs"], 0);
    const auto& p = x[k]["at"];
    const auto& q = y[k]["at"];
    ASSERT_EQ(p.size(), q.size());
    const auto& pieces = x[k]["pieces"];
    EXPECT_EQ(p.size(), pieces["black"].get<std::size_t>() + pieces["white"].get<std::size_t>() +
                            pieces["red"].get<std::size_t>());
    for (std::size_t i = 0; i < p.size(); ++i) {
      EXPECT_NEAR(p[i][0].get<double>(), q[i][0].get<double>(), kPositionTolerance) << "piece " << i;
      EXPECT_NEAR(p[i][1].get<double>(), q[i][1].get<double>(), kPositionTolerance) << "piece " << i;
    }
  }
}

TEST_F(Match, TwoBotsPlayTwoMatchesInARowAgreeOnEveryShotAndEachWinnerIsPaidOnce) {
  StartBots("--matches", "2");
  Until([&] { return Played(*a).size() == 2 && Played(*b).size() == 2; }, 2 * (kWaitSeconds + kMatchSeconds + 60));
  const int codeA = a->Wait(20);
  const int codeB = b->Wait(20);
  ASSERT_EQ(codeA, 0) << Stories();
  ASSERT_EQ(codeB, 0) << Stories();
  const auto ma = Played(*a), mb = Played(*b);
  ASSERT_EQ(ma.size(), 2u) << Stories();
  ASSERT_EQ(mb.size(), 2u) << Stories();
  std::int64_t wonA = 0, wonB = 0;
  for (std::size_t m = 0; m < 2; ++m) {
    SCOPED_TRACE("match " + std::to_string(m + 1));
    const ordered_json& ra = ma[m].result;
    const ordered_json& rb = mb[m].result;
    // Required members first, in order; one seat each, one room, the same final scores.
    std::vector<std::string> keys;
    for (auto it = ra.begin(); it != ra.end() && keys.size() < 4; ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"event", "outcome", "scores", "room"}));
    EXPECT_EQ(ra["seat"].get<int>() + rb["seat"].get<int>(), 3) << Stories();
    EXPECT_EQ(ra["room"], rb["room"]);
    EXPECT_EQ(ra["scores"], rb["scores"]) << Stories();
    EXPECT_EQ(ra["walkover"], false);
    EXPECT_EQ(rb["walkover"], false);

    // Every settled shot, seen alike on both sides; seat 1 (white) starts.
    const auto& sa = ma[m].shots;
    const auto& sb = mb[m].shots;
    EXPECT_EQ(sa.size(), sb.size()) << Stories();
    ASSERT_GE(std::min(sa.size(), sb.size()), 1u) << "a real match has shots\n" << Stories();
    ExpectShotsAgree(sa, sb, std::min(sa.size(), sb.size()));
    EXPECT_EQ(sa.front()["by"], 1);
    EXPECT_LE(sa.back()["pieces"]["red"].get<int>(), 1);

    // Outcomes: win against loss from the scores, or a tie on both.
    const int s1 = ra["scores"][0], s2 = ra["scores"][1];
    const ordered_json& seat1 = ra["seat"] == 1 ? ra : rb;
    const ordered_json& seat2 = ra["seat"] == 1 ? rb : ra;
    EXPECT_EQ(seat1["outcome"], s1 > s2 ? "win" : s1 < s2 ? "loss" : "tie") << Stories();
    EXPECT_EQ(seat2["outcome"], s1 > s2 ? "loss" : s1 < s2 ? "win" : "tie") << Stories();

    // Money: the winner got the prize once; a settled room holds nothing.
    const std::string room = ra["room"];
    const auto won = WinningsOnceBooked(room, s1 != s2 ? 1 : 2);
    if (s1 != s2) {
      const bool aWon = ra["outcome"] == "win";
      const std::string winner = aWon ? Player(*a) : Player(*b);
      ASSERT_EQ(won.size(), 1u) << "one player is paid";
      ASSERT_TRUE(won.count(winner));
      EXPECT_EQ(won.at(winner), (std::vector<std::int64_t>{1800}));
      EXPECT_EQ(Balance("room:" + room), 0);
      (aWon ? wonA : wonB) += 1800;
    } else {
      for (const auto& [player, amounts] : won) {
        EXPECT_LE(amounts.size(), 1u) << player;
        for (auto v : amounts) (player == Player(*a) ? wonA : wonB) += v;
      }
      EXPECT_LE(wonA + wonB, 2 * 1800);
    }
  }
  // Each paid two fees (₹8 + ₹2 bonus each) from the start money of ₹500 + ₹50 and kept what it won.
  EXPECT_EQ(Balance("player:" + Player(*a) + ":deposit"), 50000 - 2 * 800);
  EXPECT_EQ(Balance("player:" + Player(*a) + ":bonus"), 5000 - 2 * 200);
  EXPECT_EQ(Balance("player:" + Player(*a) + ":winings"), wonA);
  EXPECT_EQ(Balance("player:" + Player(*b) + ":winings"), wonB);
  ExpectLedgerBalances();
}

// One two-minute match of two bots whose every packet to and from the service (HTTP and the
// real-time channel) is held 150 to 250 ms, with jitter, order kept per connection. `extra` goes
// to both bots. After every settled shot both bots' lines agree and neither phone's desync
// detector fired.
void Match::PlayThroughADelayedLink(const std::vector<std::string>& extra) {
  constexpr int kMinutes = 2;
  {
    SQLite::Database d(db.string(), SQLite::OPEN_READWRITE);
    d.setBusyTimeout(5000);
    d.exec("UPDATE tournaments SET time = " + std::to_string(kMinutes) + " WHERE id = 'e2e'");
  }
  const std::string url = server->url();
  e2e::DelayProxy proxy(std::stoi(url.substr(url.rfind(':') + 1)), 0.15, 0.25, 11);
  ASSERT_GT(proxy.port(), 0);
  a = std::make_unique<BotProcess>(proxy.url(), 303, dir / "bot-a.log", extra);
  b = std::make_unique<BotProcess>(proxy.url(), 404, dir / "bot-b.log", extra);
  Until([&] { return Played(*a).size() == 1 && Played(*b).size() == 1; }, kWaitSeconds + kMinutes * 60 + 90);
  // The bots' stories are printed by TearDown on any failure.
  ASSERT_EQ(a->Wait(20), 0);
  ASSERT_EQ(b->Wait(20), 0);
  EXPECT_GT(proxy.chunks(), 0);
  const auto ma = Played(*a), mb = Played(*b);
  ASSERT_EQ(ma.size(), 1u);
  ASSERT_EQ(mb.size(), 1u);
  EXPECT_EQ(ma[0].result["room"], mb[0].result["room"]);
  EXPECT_EQ(ma[0].result["scores"], mb[0].result["scores"]);
  const auto& sa = ma[0].shots;
  const auto& sb = mb[0].shots;
  EXPECT_EQ(sa.size(), sb.size());
  ASSERT_GE(std::min(sa.size(), sb.size()), 2u) << "a real match has shots";
  ExpectShotsAgree(sa, sb, std::min(sa.size(), sb.size()));
  ExpectLedgerBalances();
}

TEST_F(Match, BotsAgreeOnEveryShotThroughAMobileLatencyLink) { PlayThroughADelayedLink({}); }

// Every shot let go in the last moment of a ten-second turn, through the same link: the
// watching phone's own clock runs out before the shot reaches it.
TEST_F(Match, BotsShootingInTheLastMomentOfTheirTurnsStillAgree) {
  PlayThroughADelayedLink({"--turn-time", "10", "--late"});
}

TEST_F(Match, KilledBotLeavesAWalkOverThatPaysTheOtherOnce) {
  StartBots();
  // Both are on the board once each has settled the first shot; then seat 2's bot dies.
  ASSERT_TRUE(Until([&] { return !a->Events("shot").empty() && !b->Events("shot").empty(); }, kWaitSeconds + 60))
      << Stories();
  BotProcess* victim = a->Events("shot").front()["seat"] == 2 ? a.get() : b.get();
  BotProcess* survivor = victim == a.get() ? b.get() : a.get();
  victim->Kill();
  ASSERT_TRUE(Until([&] { return survivor->Result() != nullptr; }, 30)) << Stories();
  EXPECT_EQ(survivor->Wait(20), 0) << Stories();
  const ordered_json& r = *survivor->Result();
  EXPECT_EQ(survivor->Result() - &survivor->lines.front(), static_cast<long>(survivor->lines.size()) - 1)
      << "the result is the last line";
  ExpectWalkOverPaidOnce(r, *survivor, *victim);
}

// One bot alone in a paid tournament that allows computer players: the room closes short, the
// client seats its computer opponent, and the service's computer plays that seat. Both sides
// settle every shot alike, both reach the same result, and the ledger pays the winner once.
TEST_F(Match, AloneWithComputerPlayersTheServicesComputerPlaysTheOtherSeatToAResult) {
  constexpr int kComputerMatchSeconds = 120;
  {
    SQLite::Database d(db.string(), SQLite::OPEN_READWRITE);
    d.setBusyTimeout(5000);
    // ₹10 entry (₹2 from the bonus), ₹18 prize, a two-minute match, computer players, hard; the
    // first card, so the room's short wait is its countdown.
    testsupport::InsertTournament(
        d, {.id = "e2e-cpu", .name = "E2E Computer Carrom", .minutes = 2, .complexity = 3, .bot = true, .sort = -20});
  }
  a = std::make_unique<BotProcess>(server->url(), 303, dir / "bot-a.log",
                                   std::vector<std::string>{"--tournament", "E2E Computer Carrom"});
  const int code = a->Wait(kWaitSeconds + kComputerMatchSeconds + 60);
  ASSERT_EQ(code, 0) << a->Story();
  const auto played = Played(*a);
  ASSERT_EQ(played.size(), 1u) << a->Story();
  const ordered_json& mine = played[0].result;
  EXPECT_EQ(a->Events("entered").at(0)["tournament"], "e2e-cpu");
  EXPECT_EQ(mine["seat"], 1) << "the lone player keeps the first seat";
  EXPECT_EQ(mine["walkover"], false);
  const std::string room = mine["room"];

  // The computer's side of the same room, from the service's log.
  std::vector<ordered_json> theirs, opened, results;
  for (const auto& l : ComputerLines(room)) {
    ASSERT_TRUE(l.is_object());
    const std::string ev = l.value("event", "");
    if (ev == "shot") theirs.push_back(l);
    if (ev == "opened") opened.push_back(l);
    if (ev == "result") results.push_back(l);
  }
  ASSERT_EQ(opened.size(), 1u) << ServiceTail();
  EXPECT_EQ(opened[0]["seat"], 2);
  EXPECT_EQ(opened[0]["wireSeat"], 3) << "the seat the client's room completion gives its computer";
  EXPECT_EQ(opened[0]["botType"], 2) << "complexity 3 plays hard";
  ASSERT_EQ(results.size(), 1u) << ServiceTail();
  const ordered_json& computer = results[0];

  const auto& shots = played[0].shots;
  ASSERT_GE(shots.size(), 2u) << a->Story();
  EXPECT_EQ(shots.size(), theirs.size()) << a->Story() << ServiceTail();
  ExpectShotsAgree(shots, theirs, std::min(shots.size(), theirs.size()));
  EXPECT_EQ(shots.front()["by"], 1);
  EXPECT_TRUE(std::any_of(theirs.begin(), theirs.end(), [](const ordered_json& s) { return s["by"] == 2; }))
      << "the computer took shots of its own\n" << ServiceTail();
  for (const auto& s : theirs) EXPECT_EQ(s["seat"], 2);

  // One result from both sides.
  EXPECT_EQ(computer["scores"], mine["scores"]) << ServiceTail();
  EXPECT_EQ(computer["room"], mine["room"]);
  EXPECT_EQ(computer["walkover"], false);
  const int s1 = mine["scores"][0], s2 = mine["scores"][1];
  EXPECT_EQ(mine["outcome"], s1 > s2 ? "win" : s1 < s2 ? "loss" : "tie");
  EXPECT_EQ(computer["outcome"], s1 > s2 ? "loss" : s1 < s2 ? "win" : "tie");

  // The computer holds a house seat of the room and its word is on record.
  {
    SQLite::Database d(db.string(), SQLite::OPEN_READONLY);
    SQLite::Statement seat(d, "SELECT house FROM seats WHERE room_id = ? AND player_id = ?");
    seat.bind(1, room);
    seat.bind(2, computer["player"].get<std::string>());
    ASSERT_TRUE(seat.executeStep()) << "the computer's seat";
    EXPECT_EQ(seat.getColumn(0).getInt(), 1);
    SQLite::Statement word(d, "SELECT outcome FROM outcomes WHERE room_id = ? AND player_id = ?");
    word.bind(1, room);
    word.bind(2, computer["player"].get<std::string>());
    ASSERT_TRUE(word.executeStep()) << "the computer's report";
    EXPECT_EQ(word.getColumn(0).getString(), computer["outcome"].get<std::string>());
  }

  // Money: the bot paid its fee once; a win is paid once, the full prize, once the computer's word
  // agrees with it; the computer is paid nothing.
  const std::string player = Player(*a);
  const auto paidBy = Clock::now() + std::chrono::seconds(15);
  while (s1 >= s2 && Winnings(room).empty() && Clock::now() < paidBy)
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const auto won = Winnings(room);
  EXPECT_EQ(won.count(computer["player"].get<std::string>()), 0u);
  if (s1 > s2) {
    ASSERT_EQ(won.size(), 1u);
    EXPECT_EQ(won.at(player), (std::vector<std::int64_t>{1800}));
    EXPECT_EQ(Balance("player:" + player + ":winings"), 1800);
  } else if (s1 < s2) {
    EXPECT_TRUE(won.empty());
    EXPECT_EQ(Balance("player:" + player + ":winings"), 0);
  } else {
    ASSERT_LE(won.size(), 1u);
    if (!won.empty()) {
      EXPECT_EQ(won.at(player), (std::vector<std::int64_t>{900}));
    }
  }
  EXPECT_EQ(Balance("player:" + player + ":deposit"), 50000 - 800);
  EXPECT_EQ(Balance("player:" + player + ":bonus"), 5000 - 200);
  ExpectLedgerBalances();
}


// Two bots play a short fruit match: they swipe at what they see, each phone shows the other's
// score as it changes, and at the end both show the same two scores, agree on the winner, and the
// winner is paid once (each half on a tie).
TEST_F(Match, TwoFruitBotsEndOnTheSameScoresAgreeOnTheWinnerAndItIsPaidOnce) {
  constexpr int kFruitSeconds = 30;
  AddTournament("e2e-fruit", "E2E Fruit", "Fruit", kFruitSeconds, -20);
  StartBots("--game", "Fruit", "--tournament", "E2E Fruit");
  ordered_json ra, rb;
  ExpectBothResultsAgree(kFruitSeconds, ra, rb);
  if (HasFatalFailure()) return;
  const int s1 = ra["scores"][0], s2 = ra["scores"][1];
  EXPECT_GT(s1 + s2, 0) << "the bots sliced nothing\n" << Stories();
  const ordered_json& seat1 = ra["seat"] == 1 ? ra : rb;
  const ordered_json& seat2 = ra["seat"] == 1 ? rb : ra;
  EXPECT_EQ(seat1["outcome"], s1 > s2 ? "win" : s1 < s2 ? "loss" : "tie") << Stories();
  EXPECT_EQ(seat2["outcome"], s1 > s2 ? "loss" : s1 < s2 ? "win" : "tie") << Stories();
  // Each phone saw the other's score move during the match, not only at its end.
  for (const BotProcess* bot : {a.get(), b.get()}) {
    const auto scores = bot->Events("score");
    const bool theirsMoved = std::any_of(scores.begin(), scores.end(), [](const ordered_json& l) {
      return l.value("theirs", 0) > 0 && l.value("clock", std::string()) != "00:00";
    });
    EXPECT_TRUE(theirsMoved || (s1 == 0 || s2 == 0)) << Stories();
  }

  const std::string room = ra["room"];
  const auto won = WinningsOnceBooked(room, s1 != s2 ? 1 : 2);
  if (s1 != s2) {
    const std::string winner = ra["outcome"] == "win" ? Player(*a) : Player(*b);
    ASSERT_EQ(won.size(), 1u) << "one player is paid\n" << ServiceTail();
    ASSERT_TRUE(won.count(winner));
    EXPECT_EQ(won.at(winner), (std::vector<std::int64_t>{1800}));
  } else {
    ASSERT_EQ(won.size(), 2u) << ServiceTail();
    for (const auto& [player, amounts] : won) EXPECT_EQ(amounts, (std::vector<std::int64_t>{900})) << player;
  }
  EXPECT_EQ(Balance("room:" + room), 0);
  ExpectLedgerBalances();
}

// Snakes: a one-minute match, short enough that the clock usually decides it.
constexpr int kSnakeSeconds = 60;
const std::vector<std::string> kMoveMembers = {"event", "move", "by", "roll", "cells", "lives"};

// One line per settled turn, in this shape and order, numbered from 1, seat 1 first and the seats
// taking turns (a six gives no extra roll).
void ExpectMoveLines(const std::vector<ordered_json>& moves) {
  for (std::size_t k = 0; k < moves.size(); ++k) {
    const ordered_json& m = moves[k];
    SCOPED_TRACE(m.dump());
    std::vector<std::string> keys;
    for (auto it = m.begin(); it != m.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, kMoveMembers);
    EXPECT_EQ(m["move"], static_cast<int>(k + 1));
    EXPECT_EQ(m["by"], k % 2 == 0 ? 1 : 2);
    const int roll = m["roll"];
    EXPECT_TRUE(roll >= 0 && roll <= 6);
    for (int i = 0; i < 2; ++i) {
      EXPECT_TRUE(m["cells"][i] >= 0 && m["cells"][i] <= 100);
      EXPECT_TRUE(m["lives"][i] >= 0 && m["lives"][i] <= 3);
    }
  }
}

// Two snakes bots play a whole match: after every settled turn both print the same cells, lives
// and mover; they agree on the result, which stands on the last turn, and the winner is paid once.
// Each also sends a gift from the frame's gift panel after the first turn: it pops up beside the
// sender's avatar on its own phone and beside the sender's on the other phone, once each.
TEST_F(Match, TwoSnakeBotsAgreeOnEveryTurnAndTheWinnerIsPaidOnce) {
  AddTournament("e2e-snake", "E2E Snake", "Snake", kSnakeSeconds, -20);
  StartBots("--game", "Snake", "--tournament", "E2E Snake", "--gift", "lemon");
  ordered_json ra, rb;
  ExpectBothResultsAgree(kSnakeSeconds, ra, rb);
  if (HasFatalFailure()) return;
  EXPECT_EQ(ra["walkover"], false);
  EXPECT_EQ(rb["walkover"], false);

  const auto ma = a->Events("move"), mb = b->Events("move");
  ASSERT_GE(ma.size(), 4u) << "a real match has turns\n" << Stories();
  ASSERT_EQ(ma.size(), mb.size()) << Stories();
  ExpectMoveLines(ma);
  for (std::size_t k = 0; k < ma.size(); ++k) EXPECT_EQ(ma[k], mb[k]) << "turn " << k + 1;
  EXPECT_EQ(ra["scores"], ma.back()["cells"]) << "the result stands on the last settled turn";
  for (const BotProcess* bot : {a.get(), b.get()}) {
    std::vector<std::string> seen;
    for (const auto& g : bot->Events("gift")) seen.push_back(g.value("side", "") + " " + g.value("gift", ""));
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"mine lemon", "theirs lemon"})) << Stories();
  }

  // The token on 100 wins, else the one further ahead when the clock ran out; equal cells tie.
  // A player out of lives loses whatever the cells say.
  const int c1 = ra["scores"][0], c2 = ra["scores"][1];
  const int l1 = ma.back()["lives"][0], l2 = ma.back()["lives"][1];
  const int lead = l1 == 0 ? -1 : l2 == 0 ? 1 : c1 > c2 ? 1 : c1 < c2 ? -1 : 0;
  const ordered_json& seat1 = ra["seat"] == 1 ? ra : rb;
  const ordered_json& seat2 = ra["seat"] == 1 ? rb : ra;
  EXPECT_EQ(seat1["outcome"], lead > 0 ? "win" : lead < 0 ? "loss" : "tie") << Stories();
  EXPECT_EQ(seat2["outcome"], lead > 0 ? "loss" : lead < 0 ? "win" : "tie") << Stories();

  const std::string room = ra["room"];
  const auto won = WinningsOnceBooked(room, lead != 0 ? 1 : 2);
  if (lead != 0) {
    const std::string winner = ra["outcome"] == "win" ? Player(*a) : Player(*b);
    ASSERT_EQ(won.size(), 1u) << "one player is paid\n" << ServiceTail();
    ASSERT_TRUE(won.count(winner));
    EXPECT_EQ(won.at(winner), (std::vector<std::int64_t>{1800}));
  } else {
    ASSERT_EQ(won.size(), 2u) << "a tie pays half to each\n" << ServiceTail();
    for (const auto& [player, amounts] : won) EXPECT_EQ(amounts, (std::vector<std::int64_t>{900})) << player;
  }
  EXPECT_EQ(Balance("room:" + room), 0);
  ExpectLedgerBalances();
}

// A snakes bot killed after a few turns: the other wins by walk-over and is paid once.
TEST_F(Match, KilledSnakeBotLeavesAWalkOverThatPaysTheOtherOnce) {
  AddTournament("e2e-snake", "E2E Snake", "Snake", kSnakeSeconds, -20);
  StartBots("--game", "Snake", "--tournament", "E2E Snake");
  ASSERT_TRUE(Until([&] { return a->Events("move").size() >= 3 && b->Events("move").size() >= 3; },
                    kWaitSeconds + kSnakeSeconds))
      << Stories();
  a->Kill();
  ASSERT_TRUE(Until([&] { return b->Result() != nullptr; }, 30)) << Stories();
  ASSERT_EQ(b->Wait(20), 0) << Stories();
  ExpectWalkOverPaidOnce(*b->Result(), *b, *a);
}

// A snakes player leaves through the frame: the leave button, then its confirmation. Its phone
// goes back to the lobby, the other phone wins by walk-over, and only the other is paid.
TEST_F(Match, SnakeBotLeavingThroughTheConfirmationGivesTheOtherAWalkOver) {
  AddTournament("e2e-snake", "E2E Snake", "Snake", kSnakeSeconds, -20);
  const std::vector<std::string> game = {"--game", "Snake", "--tournament", "E2E Snake"};
  std::vector<std::string> leaving = game;
  leaving.insert(leaving.end(), {"--leave-after", "3"});
  a = std::make_unique<BotProcess>(server->url(), 101, dir / "bot-a.log", leaving);
  b = std::make_unique<BotProcess>(server->url(), 202, dir / "bot-b.log", game);
  ASSERT_TRUE(Until([&] { return b->Result() != nullptr && !a->open(); }, kWaitSeconds + kSnakeSeconds + 30))
      << Stories();
  ASSERT_EQ(a->Wait(20), 0) << Stories();
  ASSERT_EQ(b->Wait(20), 0) << Stories();
  const auto left = a->Events("left");
  ASSERT_EQ(left.size(), 1u) << Stories();
  EXPECT_EQ(a->Result(), nullptr) << "the leaving phone shows no result";
  const ordered_json r = *b->Result();
  EXPECT_EQ(r["room"], left[0]["room"]);
  ExpectWalkOverPaidOnce(r, *b, *a);
}

}  // namespace
