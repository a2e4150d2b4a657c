// Hosted computer matches spoken to the way the room relay speaks: two computers play a whole
// match through each other's messages and settle every shot alike; a silent client leaves the
// computer the first turn; departures end a match, before or during its play.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "carrom/CarromSocketManager.h"
#include "computer/ComputerHost.h"

namespace {

using nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

// What every match of a host said, logged and reported, gathered from the host's thread.
struct Record {
  std::mutex mu;
  std::vector<std::pair<std::string, ordered_json>> lines;  // "computer <room> {...}" by room
  std::vector<computer::HostedResult> results;
  std::vector<std::pair<std::string, ordered_json>> said;   // by sender id

  computer::ComputerHostDef Def(int maxMatches = 8) {
    computer::ComputerHostDef d;
    d.log = [this](const std::string& line) {
      const auto brace = line.find('{');
      std::lock_guard lock(mu);
      lines.emplace_back(line.substr(0, brace), ordered_json::parse(line.substr(brace), nullptr, false));
    };
    d.result = [this](const computer::HostedResult& r) {
      std::lock_guard lock(mu);
      results.push_back(r);
    };
    d.maxMatches = maxMatches;
    return d;
  }
  // Says into the record and, when given, into another match's ear (set under the lock).
  computer::Say Mouth(computer::Ear* to = nullptr) {
    return [this, to](const std::string& ev, const ordered_json& data) {
      computer::Ear other;
      {
        std::lock_guard lock(mu);
        said.emplace_back(ev, data);
        if (to) other = *to;
      }
      if (other) other(ev, data);
      return true;
    };
  }
  // Lines of one seat with the given event.
  std::vector<ordered_json> Lines(const std::string& event, int seat) {
    std::lock_guard lock(mu);
    std::vector<ordered_json> out;
    for (const auto& [tag, l] : lines)
      if (l.is_object() && l.value("event", "") == event && l.value("seat", 0) == seat) out.push_back(l);
    return out;
  }
  bool Until(const std::function<bool()>& done, double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
      {
        std::lock_guard lock(mu);
        if (done()) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::lock_guard lock(mu);
    return done();
  }
};

computer::HostedMatchDef Def(const std::string& id, int boardSeat, double startsIn, float minutes = 1.0f) {
  computer::HostedMatchDef d;
  d.room = "room_test";
  d.tournamentId = "t-cpu";
  d.computerId = id;
  d.boardSeat = boardSeat;
  d.wireSeat = boardSeat;
  d.minutes = minutes;
  d.botType = 0;  // easy: misses, so both sides get turns
  d.seed = id.size() * 7919u;
  d.expectedStart = Clock::now() + std::chrono::milliseconds(static_cast<int>(startsIn * 1000));
  return d;
}

TEST(ComputerHost, TwoComputersPlayAMatchThroughTheirMessagesAndSettleEveryShotAlike) {
  Record rec;
  computer::ComputerHost host(rec.Def());
  computer::Ear earA, earB;
  // A has the first seat; B waits for a word to learn its own (the coin-toss case).
  computer::Ear a0 = host.Host(Def("cpuA", 1, -10, 0.75f), rec.Mouth(&earB));
  computer::Ear b0 = host.Host(Def("cpuB", 0, 60, 0.75f), rec.Mouth(&earA));
  ASSERT_TRUE(a0 && b0);
  {
    std::lock_guard lock(rec.mu);
    earA = a0;
    earB = b0;
  }
  ASSERT_TRUE(rec.Until([&] { return rec.results.size() == 2; }, 45 + 30)) << "both reach a result";

  const auto openedB = rec.Lines("opened", 2);
  ASSERT_EQ(openedB.size(), 1u) << "B learnt the second seat from A's first message";
  EXPECT_EQ(openedB[0]["wireSeat"], 2);
  const auto a = rec.Lines("shot", 1), b = rec.Lines("shot", 2);
  ASSERT_GE(a.size(), 2u);
  ASSERT_EQ(a.size(), b.size());
  bool bothShot[3] = {false, false, false};
  for (std::size_t k = 0; k < a.size(); ++k) {
    SCOPED_TRACE("shot " + std::to_string(k + 1));
    for (const char* m : {"shot", "by", "scores", "pieces", "queen", "foul", "colors"}) EXPECT_EQ(a[k][m], b[k][m]) << m;
    ASSERT_EQ(a[k]["at"].size(), b[k]["at"].size());
    for (std::size_t i = 0; i < a[k]["at"].size(); ++i) {
      EXPECT_NEAR(a[k]["at"][i][0].get<double>(), b[k]["at"][i][0].get<double>(), 0.02);
      EXPECT_NEAR(a[k]["at"][i][1].get<double>(), b[k]["at"][i][1].get<double>(), 0.02);
    }
    bothShot[a[k]["by"].get<int>()] = true;
  }
  EXPECT_TRUE(bothShot[1] && bothShot[2]) << "each side took shots";
  EXPECT_EQ(a.front()["by"], 1);

  // Every message carries its sender's id, seat, tournament and room, as a phone's do.
  for (const auto& [ev, data] : rec.said) {
    const bool fromA = data["PlayerID"] == "cpuA";
    EXPECT_EQ(data["PlayerNo"], fromA ? 1 : 2) << ev;
    EXPECT_EQ(data["TournamentID"], "t-cpu");
    EXPECT_EQ(data["RoomId"], "room_test");
  }
  const auto& r0 = rec.results[0];
  const auto& r1 = rec.results[1];
  EXPECT_EQ(r0.computerScore, r1.otherScore);
  EXPECT_EQ(r0.otherScore, r1.computerScore);
  EXPECT_FALSE(r0.otherLeft || r1.otherLeft);
  using O = computer::HostedResult::Outcome;
  EXPECT_TRUE((r0.outcome == O::Tie && r1.outcome == O::Tie) || (r0.outcome == O::Win && r1.outcome == O::Loss) ||
              (r0.outcome == O::Loss && r1.outcome == O::Win));
}

TEST(ComputerHost, ASilentClientLeavesTheFirstTurnToTheComputerAndItsLeavingIsAWalkOver) {
  Record rec;
  computer::ComputerHost host(rec.Def());
  const computer::Ear ear = host.Host(Def("cpuSolo", 0, -10), rec.Mouth());
  ASSERT_TRUE(ear);
  ASSERT_TRUE(rec.Until(
      [&] {
        return std::any_of(rec.said.begin(), rec.said.end(), [](const auto& m) { return m.first == "CarromStrikeForce"; });
      },
      15))
      << "the computer shot first";
  {
    std::lock_guard lock(rec.mu);
    for (const auto& [ev, data] : rec.said) EXPECT_EQ(data["PlayerNo"], 1) << ev;
    EXPECT_EQ(rec.said.front().first, "CarromStrikeAngelOff") << "its turn starts with the aim cleared";
  }
  // A phone's screen in the same process routes the room's carrom messages through Instance: the
  // service's board must not be found there (it crashed a phone that had just left its match).
  EXPECT_EQ(carrom::CarromSocketManager::Instance, nullptr);
  ear("leave", ordered_json{{"room", "room_test"}, {"userId", "someone"}, {"users", ordered_json::array()}});
  ASSERT_TRUE(rec.Until([&] { return !rec.results.empty(); }, 5));
  EXPECT_TRUE(rec.results[0].otherLeft);
  EXPECT_EQ(rec.results[0].outcome, computer::HostedResult::Outcome::Win);
  EXPECT_EQ(rec.results[0].seat, 1);
  EXPECT_TRUE(rec.Until([&] { return host.Running() == 0; }, 2));
}

TEST(ComputerHost, DepartureBeforeTheMatchEndsItWithoutAResultAndAFullHostSeatsNoMore) {
  Record rec;
  computer::ComputerHost host(rec.Def(1));
  const computer::Ear ear = host.Host(Def("cpuWaits", 2, 60), rec.Mouth());
  ASSERT_TRUE(ear);
  EXPECT_FALSE(host.Host(Def("cpuMore", 2, 60), rec.Mouth())) << "beyond its limit the host seats nobody";
  ear("disconnect", ordered_json{{"room", "room_test"}, {"userId", "someone"}, {"users", ordered_json::array()}});
  EXPECT_TRUE(rec.Until([&] { return host.Running() == 0; }, 3));
  std::lock_guard lock(rec.mu);
  EXPECT_TRUE(rec.results.empty());
  EXPECT_TRUE(rec.said.empty()) << "a board that never opened says nothing";
}

}  // namespace
