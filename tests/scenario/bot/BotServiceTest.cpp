// vantrelo-bot signs in and enters a tournament through the lobby against vantrelo-server, both as
// child processes; alone in a room without computer players it gets its entry back.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>
#include <nlohmann/json.hpp>

#include "testsupport/ChildProcess.h"
#include "testsupport/TournamentRows.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Runs the bot binary through the shell and judges it by its exit code, its printed text and the
// JSON event lines among that text. Service starts a server process on its own SQLite file, and
// the tests insert tournaments into that file while the server runs. Each test then hands the
// server's address to RunBot and looks up events by name. The last test also reads the ledger
// tables, to check the money itself and not just what the bot reports.
struct BotRun {
  int code = -1;
  std::string output;          // stdout and stderr together
  std::vector<json> lines;     // the JSON lines among them
  // Gives the first line with that event, or null when there is none. The pointer refers into
  // lines, so it is valid only while this BotRun exists and lines is unchanged.
  const json* Event(const std::string& name) const {
    for (const auto& l : lines)
      if (l.value("event", "") == name) return &l;
    return nullptr;
  }
};

// The arguments pass through a shell, which is why names with a space are given in single quotes.
// A pipe that cannot be opened leaves the code at -1.
BotRun RunBot(const std::string& args) {
  BotRun run;
  const std::string command = std::string(VANTRELO_BOT_BIN) + " " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
  const int status = pclose(pipe);
  // The exit code is meaningful only after a normal exit; any other end is reported as -1.
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::size_t start = 0;
  while (start < run.output.size()) {
    std::size_t end = run.output.find('\n', start);
    // A last line without a newline still counts: end becomes the length, start moves one past it
    // and the loop stops.
    if (end == std::string::npos) end = run.output.size();
    const std::string line = run.output.substr(start, end - start);
    // Lines that do not open with a brace, such as error messages, can be found in output only.
    // The false makes a parse failure yield a discarded value instead of an exception.
    if (!line.empty() && line[0] == '{') run.lines.push_back(json::parse(line, nullptr, false));
    start = end + 1;
  }
  return run;
}

// One reference service with its own database file, and tournaments put straight into it.
struct Service {
  // The process id keeps test processes that run side by side apart. Tests within one process
  // share the path, so the files are removed both before and after each use.
  fs::path db = fs::temp_directory_path() / ("vantrelo_bot_" + std::to_string(getpid()) + ".sqlite");
  std::unique_ptr<testsupport::ChildServer> server;

  Service() {
    RemoveFiles();
    server = std::make_unique<testsupport::ChildServer>(
        std::vector<std::string>{VANTRELO_SERVER_BIN, "--db", db.string(), "--sandbox", "--seed", "--port", "0",
                                 "--wait-seconds", "2"},
        "vantrelo-server listening on 127.0.0.1:");
  }
  ~Service() {
    // The server goes first, since its database files are deleted next.
    server.reset();
    RemoveFiles();
  }
  void RemoveFiles() {
    // In write-ahead mode SQLite keeps -wal and -shm files beside the database; a stale one must
    // not meet a new database. Removing a file that does not exist is no error here.
    for (const char* tail : {"", "-wal", "-shm"}) fs::remove(db.string() + tail);
  }
  // Amounts in paise; the lowest sort comes first in the catalogue.
  void AddTournament(const std::string& id, const std::string& game, std::int64_t fee, int sort) {
    // Opened without the create flag, so the database must already exist, which is why the
    // constructor starts the server first. The busy timeout waits up to five seconds for a lock
    // held by the server.
    SQLite::Database d(db.string(), SQLite::OPEN_READWRITE);
    d.setBusyTimeout(5000);
    // A fee of 1000 gives a bonus of 200 and the winner row [1800]; a fee of 0 gives 0 and [0].
    testsupport::InsertTournament(d, {.id = id,
                                      .name = "Test " + id,
                                      .game = game,
                                      .betPaise = fee,
                                      .bonusPaise = fee / 5,
                                      .winnerRow = "[" + std::to_string(fee * 9 / 5) + "]",
                                      .minutes = 2,
                                      .sort = sort});
  }
  std::string url() const { return server->url(); }
};

}  // namespace

// The Ludo entry sorts first of all but must be passed over, as the bot plays Carrom when no game
// is given. Of the two Carrom entries carrom-a sorts lower, at -2 against -1.
TEST(BotService, SignsAFreshAccountInAndEntersTheFirstTournamentOfItsGame) {
  Service s;
  s.AddTournament("ludo-first", "Ludo", 1000, -3);
  s.AddTournament("carrom-a", "Carrom", 1000, -2);
  s.AddTournament("carrom-b", "Carrom", 0, -1);

  const BotRun run = RunBot("--server " + s.url() + " --seed 7 --enter-only");
  EXPECT_EQ(run.code, 0) << run.output;
  const json* in = run.Event("signed_in");
  ASSERT_NE(in, nullptr) << run.output;
  const std::string phone = (*in)["phone"];
  EXPECT_EQ(phone.size(), 12u);
  EXPECT_EQ(phone.rfind("91", 0), 0u);
  EXPECT_FALSE((*in)["player"].get<std::string>().empty());
  EXPECT_GT((*in)["deposit"].get<double>(), 0.0) << "a sandbox account starts with a deposit";
  const json* entered = run.Event("entered");
  ASSERT_NE(entered, nullptr) << run.output;
  EXPECT_EQ((*entered)["tournament"], "carrom-a");
  EXPECT_EQ((*entered)["game"], "Carrom");
  // The bot reports hundredths of the stored amounts: 1000 paise become 10.0, and the prize of
  // 1800 becomes 18.0.
  EXPECT_DOUBLE_EQ((*entered)["entry"].get<double>(), 10.0);
  EXPECT_DOUBLE_EQ((*entered)["prize"].get<double>(), 18.0);
  EXPECT_EQ((*entered)["players"], 2);

  // The same seed draws the same number; --phone names an account: both land on one player.
  const BotRun again = RunBot("--server " + s.url() + " --seed 7 --enter-only");
  const BotRun named = RunBot("--server " + s.url() + " --phone " + phone + " --enter-only");
  // Only the sign-in is checked in the repeated runs, because this account has already entered a
  // tournament.
  ASSERT_NE(again.Event("signed_in"), nullptr) << again.output;
  ASSERT_NE(named.Event("signed_in"), nullptr) << named.output;
  EXPECT_EQ((*again.Event("signed_in"))["player"], (*in)["player"]);
  EXPECT_EQ((*named.Event("signed_in"))["player"], (*in)["player"]);
  const BotRun other = RunBot("--server " + s.url() + " --seed 8 --enter-only");
  ASSERT_NE(other.Event("signed_in"), nullptr) << other.output;
  EXPECT_NE((*other.Event("signed_in"))["player"], (*in)["player"]);
}

TEST(BotService, EntersTheTournamentItIsToldByNameOrIdInsteadOfTheFirst) {
  Service s;
  s.AddTournament("carrom-first", "Carrom", 1000, -3);
  s.AddTournament("carrom-later", "Carrom", 0, -2);
  s.AddTournament("snake-one", "Snake", 1000, -1);
  // The first two rows name the same tournament by id and by name. The last gives no flag and
  // shows that the choice would otherwise fall on carrom-first.
  struct Case {
    std::string flag;
    std::string entered;
  } cases[] = {{"--tournament carrom-later", "carrom-later"},
               {"--tournament 'Test carrom-later'", "carrom-later"},
               {"", "carrom-first"}};
  int seed = 21;
  for (const auto& c : cases) {
    // A new seed for each row signs in another account, so an entry made in one row cannot affect
    // the next.
    const BotRun run = RunBot("--server " + s.url() + " --seed " + std::to_string(seed++) + " --enter-only " + c.flag);
    EXPECT_EQ(run.code, 0) << c.flag << "\n" << run.output;
    const json* in = run.Event("entered");
    ASSERT_NE(in, nullptr) << c.flag << "\n" << run.output;
    EXPECT_EQ((*in)["tournament"], c.entered) << c.flag;
  }
}

TEST(BotService, RefusesWhatItCannotDo) {
  Service s;
  s.AddTournament("pool-dear", "Pool", 10000000, 0);  // far above a sandbox balance
  // In these rows code 2 goes with a command line that is wrong in itself, such as a missing
  // value, and code 1 with a run that starts but is turned down or finds no server. The fee of
  // 10000000 paise is 100000.00, so the Pool entry fails on the balance.
  struct Case {
    std::string args;
    int code;
    std::string says;
  } cases[] = {
      {"--server " + s.url() + " --game Snooker", 1, "no Snooker tournament in the catalogue"},
      {"--server " + s.url() + " --game Pool", 1, "balance too low for Test pool-dear"},
      {"--server " + s.url() + " --tournament 'Test nothing'", 1,
       "no Carrom tournament named Test nothing in the catalogue"},
      {"--server " + s.url() + " --tournament pool-dear", 1, "pool-dear is a Pool tournament; give --game for it"},
      {"--server " + s.url() + " --tournament", 2, "--tournament needs a value"},
      {"--server " + s.url() + " --phone 12345", 1, "Invalid mobile number"},
      {"--server http://127.0.0.1:1", 1, "auth/player/register"},
      {"--server " + s.url() + " --matches 0", 2, "--matches takes a number from 1 to 1000"},
      {"--server " + s.url() + " --seed", 2, "--seed needs a value"},
      {"--game Carrom", 2, "--server takes an http:// or https:// address"},
      {"--server " + s.url() + " --loud yes", 2, "unknown argument: --loud"},
  };
  for (const auto& c : cases) {
    const BotRun run = RunBot(c.args);
    EXPECT_EQ(run.code, c.code) << c.args << "\n" << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << c.args << "\n" << run.output;
    // Whatever the reason for the refusal, no tournament may have been entered.
    EXPECT_EQ(run.Event("entered"), nullptr) << c.args;
  }
}

TEST(BotService, AloneWithoutComputerPlayersItGetsTheEntryBackAndSaysSo) {
  Service s;
  s.AddTournament("carrom-alone", "Carrom", 1000, -5);
  // Without --enter-only the bot stays after entering and waits for an opponent. The server was
  // started with a wait of 2 seconds, and exit code 3 sets this outcome apart from the refusals
  // above.
  const BotRun run = RunBot("--server " + s.url() + " --seed 11");
  EXPECT_EQ(run.code, 3) << run.output;
  EXPECT_NE(run.output.find("nobody else joined Test carrom-alone; the entry was refunded"), std::string::npos)
      << run.output;
  ASSERT_NE(run.Event("entered"), nullptr) << run.output;
  EXPECT_EQ(run.Event("result"), nullptr);
  // The fee went into the room and came back: the player holds the start money again.
  const std::string player = (*run.Event("signed_in"))["player"];
  SQLite::Database d(s.db.string(), SQLite::OPEN_READONLY);
  SQLite::Statement paid(d, "SELECT COUNT(*) FROM journals WHERE player_id = ? AND kind LIKE 'entry%'");
  paid.bind(1, player);
  ASSERT_TRUE(paid.executeStep());
  // Without this check the balance below would also be right if no fee had ever been taken.
  EXPECT_GE(paid.getColumn(0).getInt(), 1) << "the room took no fee";
  SQLite::Statement held(d, "SELECT COALESCE(SUM(amount), 0) FROM postings WHERE account LIKE ?");
  // The pattern adds up all accounts of this player. The colon after the id keeps a longer id with
  // the same beginning from matching.
  held.bind(1, "player:" + player + ":%");
  ASSERT_TRUE(held.executeStep());
  // 55000 paise is 550.00, the full start sum, so neither the fee of 1000 nor part of it is still
  // missing.
  EXPECT_EQ(held.getColumn(0).getInt64(), 55000) << "start money and bonus, in paise";
}
