// The fruit match screen: clock, scores, messages, the computer's score, the pointer and the result.
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "contract/FruitMessages.h"
#include "core/ClockText.h"
#include "core/DataManager.h"
#include "core/MatchContext.h"
#include "core/SoundManager.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/log/DebugLog.h"
#include "engine/runtime/App.h"
#include "engine/store/MemoryPreferenceStore.h"
#include "engine/ui/Text.h"
#include "boardgames/MatchWinManager.h"
#include "fruit/FruitGameManager.h"
#include "fruit/FruitWiring.h"

namespace {

using fruit::FruitGameManager;
using nlohmann::ordered_json;

// The data is an ordered_json, so its members keep the order in which they were put in and the
// dumped text can be compared.
struct Sent {
  std::string ev;
  ordered_json data;
};

// Made before the app and gone after it.
struct Services {
  engine::RecordingAudioBackend audio;
  engine::MemoryPreferenceStore prefs;
  engine::ui::LayoutLibrary layouts;
};

// Runs the whole fruit screen on a hand-driven clock. The hooks write into the fields below, and
// they read bots, botType and seat at the time of the call, so a test can change these during a
// match.
struct MatchFixture : Services {
  // Declared ahead of app, which is built with a reference to it.
  engine::ManualClock clock;
  engine::App app{clock};
  std::vector<Sent> sent;
  bool bots = false;
  int botType = 0;
  int seat = 1;
  int resultShows = 0;
  // With the result panel: what it credited and reported.
  bool withPanel = false;
  std::vector<std::pair<float, std::string>> credits;  // amount, note
  std::vector<std::string> reports;                     // status

  // The screen is loaded and one frame is run here, so a test starts with 0.02 seconds already
  // gone.
  explicit MatchFixture(float minutes = 1.0f, bool computer = false, int seatNo = 1, bool panel = false)
      : bots(computer), seat(seatNo), withPanel(panel) {
    app.screen().width = 540;
    app.screen().height = 960;
    // The lambda takes minutes by value, because it is kept by the app after this constructor has
    // returned.
    app.RegisterScene("Fruit", [this, minutes](engine::App& a) {
      core::DataManagerDef def;
      def.prefs = &prefs;
      a.CreateObject("DataManager")->AddComponent<core::DataManager>(def);
      a.CreateObject("SoundManager")->AddComponent<core::SoundManager>(core::SoundManagerDef{&audio, &prefs});
      // The instance is already set once the component has been added, and it must be filled
      // before the fruit screen is created from it.
      core::DataManager& d = *core::DataManager::Instance;
      d.isTwoPlayer = true;
      d.playerNo = seat;
      d.playerData._id = "me";
      d.tournamentID = "t1";
      d.joinPlayerDatas = {{"p1", "Meenakshi Sundaram", "", "lobbyA", 1, 0, ""}, {"p2", "Ravi", "", "lobbyB", 2, 0, ""}};
      fruit::FruitScreenConfig c;
      c.playTimeMinutes = minutes;
      c.roomName = "room-7";
      c.hooks.relay = [this](const std::string& ev, const ordered_json& data) { sent.push_back({ev, data}); };
      c.hooks.sender = [this] { return fruit::FruitSender{"me", "t1", "room-7", seat}; };
      c.hooks.isConnectBot = [this] { return bots; };
      c.hooks.botType = [this] { return botType; };
      engine::GameObject* result = nullptr;
      // With a prize of 18, a win credits 18 and a tie half of it, 9. These are the amounts the
      // panel test expects.
      if (withPanel) {
        d.match().entryPaise = core::PaiseOf(10);
        d.match().prizePaise = core::PaiseOf(18);
        boardgames::MatchWinHooks h;
        h.roomId = [] { return std::string("room-7"); };
        // Keeps the amount and the note, so a test can compare what was paid without touching a
        // wallet.
        h.addAmount = [this](float amount, const std::string&, const std::string& note, const std::string&, float,
                             const std::string&) { credits.emplace_back(amount, note); };
        h.sendLeaderBoardData = [this](const std::string&, float, const std::string&, int, const std::string&,
                                       const std::string&, const std::string&, const std::string& status) {
          reports.push_back(status);
        };
        result = boardgames::CreateMatchWinPanel(a, layouts, std::move(h));
        ASSERT_NE(result, nullptr) << layouts.error();
      }
      // Counts the request even when there is no panel. With one, switching it on is what sets the
      // result panel to work.
      c.hooks.showResult = [this, result] {
        ++resultShows;
        if (result != nullptr) result->SetActive(true);
      };
      ASSERT_NE(fruit::CreateFruitScreen(a, layouts, std::move(c)), nullptr) << layouts.error();
    });
    app.LoadScene("Fruit");
    Frame();
  }

  FruitGameManager& match() { return *FruitGameManager::Instance; }
  // One step of the clock and one frame of the app, always in this order, so that the frame sees
  // the new time.
  void Frame(double dt = 0.02) {
    clock.Advance(dt);
    app.Frame();
  }
  // Adds up steps of 0.02, and rounding in that sum can cost or save a frame. Tests should leave
  // some slack around a limit.
  void Run(double seconds) {
    for (double t = 0; t < seconds; t += 0.02) Frame();
  }
  // Searches below the Fruit root. A missing node fails the test but still returns a text, so the
  // comparison that follows prints something useful instead of crashing.
  std::string Text(const std::string& name) {
    engine::GameObject* node = app.FindRoot("Fruit")->FindDeep(name);
    EXPECT_NE(node, nullptr) << name;
    auto* t = node ? node->GetComponent<engine::ui::Text>() : nullptr;
    return t ? t->text : "<none>";
  }
  // Takes field coordinates, turns them into screen ones and runs a frame, so that down, move and
  // up arrive in separate frames like those of a finger.
  void Pointer(engine::PointerPhase phase, fruit::Vec2 field) {
    const fruit::Vec2 s = FruitGameManager::FieldToScreen(field, app.screen().width, app.screen().height);
    app.input().Feed({phase, {s.x, s.y}, engine::PointerSpace::Screen});
    Frame();
  }
  // Runs until an unsliced fruit flies in the middle of the field; its id and place.
  std::optional<std::pair<int, fruit::Vec2>> NextFruit() {
    // 3000 frames of 0.02 seconds search for up to a minute of match time. Bombs are left out, and
    // the fruit must be above -4 and still rising, so that it remains in the field while a swipe
    // is made.
    for (int i = 0; i < 3000; ++i) {
      Frame();
      for (const fruit::FruitItem& it : match().play().items())
        if (!it.sliced && it.kind != fruit::FruitKind::Bomb && match().play().Position(it).y > -4 &&
            match().play().Velocity(it).y > 0)
          return std::make_pair(it.id, match().play().Position(it));
    }
    return std::nullopt;
  }
  // A real swipe through the screen: down beside the fruit, across it, up.
  void SwipeAcross(fruit::Vec2 at) {
    // The path is 1.8 wide and centred on the fruit, a little above the place found. The fruit
    // goes on moving, because these pointer steps run frames too.
    Pointer(engine::PointerPhase::Down, {at.x - 0.9f, at.y + 0.1f});
    Pointer(engine::PointerPhase::Move, {at.x + 0.9f, at.y + 0.1f});
    Pointer(engine::PointerPhase::Up, {at.x + 0.9f, at.y + 0.1f});
  }
};

TEST(FruitClockTest, TextRoundsTheSecondsAndCarriesIntoTheMinute) {
  // Seconds are rounded before they are split into minutes, so 59.5 becomes 60 and shows "01:00".
  // Exact halves go to the even number: 1.5 gives 2, but 2.5 also gives 2 and 0.5 gives 0. Times
  // below zero show as "00:00".
  struct Case {
    double seconds;
    const char* text;
  } cases[] = {{600, "10:00"}, {125, "02:05"}, {61.4, "01:01"}, {59.5, "01:00"}, {59.4, "00:59"},
               {1.5, "00:02"}, {2.5, "00:02"}, {0.5, "00:00"}, {0.51, "00:01"}, {0, "00:00"}, {-3, "00:00"}};
  for (const Case& c : cases) EXPECT_EQ(core::ClockText(c.seconds), c.text) << c.seconds;
}

TEST(FruitClockTest, TheMatchClockRunsDownShowsTheResultOnceAndStaysAtZero) {
  MatchFixture f(1.0f, /*computer=*/true);
  // The frame run by the fixture has already taken 0.02 off the full minute.
  EXPECT_EQ(f.match().secondsCount, 60.0f - 0.02f);
  f.Run(10);
  EXPECT_EQ(f.Text("timerTxt"), "00:50");
  EXPECT_EQ(f.match().flag, 0);
  // Marks a place in the shared log, so that "Time Over" lines of other tests are not counted.
  const std::uint64_t logFrom = engine::Log().Line("-- test mark --");
  // About 59.62 seconds are gone now. The remaining 0.38 rounds to "00:00", and the match is over
  // at that point, before the clock truly reaches zero. Against a computer the result shows
  // without a wait.
  f.Run(49.6);
  EXPECT_EQ(f.match().flag, 1);
  EXPECT_EQ(f.Text("timerTxt"), "00:00");
  EXPECT_EQ(f.resultShows, 1);
  f.Run(5);
  EXPECT_EQ(f.Text("timerTxt"), "00:00");
  EXPECT_EQ(f.resultShows, 1);
  int overs = 0;
  for (const auto& line : engine::Log().Lines(logFrom))
    if (line.text.find("Time Over") != std::string::npos) ++overs;
  EXPECT_EQ(overs, 1);
}

// The computer's score from the local one, by botType, with the draws it makes scripted.
TEST(FruitComputerTest, ScoreTableByBotType) {
  // Type 2 adds the drawn number to the local score. Type 0 first draws a direction, 0 for up and
  // 1 for down, then the amount, and stops at 0: 3 - 5 gives 0. Type 1 draws first which way to
  // go: 1 and 2 act like type 2, 0 like type 0, so {0, 0, 7} on 4 gives 11. Other types make no
  // draw and return the current score.
  struct Case {
    const char* name;
    int botType, local, current;
    std::vector<int> draws;
    int expected;
  } cases[] = {
      {"hard adds 10", 2, 20, 0, {10}, 30},
      {"hard adds 15", 2, 20, 0, {15}, 35},
      {"medium as hard on 1", 1, 4, 0, {1, 12}, 16},
      {"medium as hard on 2", 1, 4, 0, {2, 10}, 14},
      {"medium as easy on 0, up", 1, 4, 0, {0, 0, 7}, 11},
      {"medium as easy on 0, down to 0", 1, 4, 0, {0, 1, 7}, 0},
      {"easy up", 0, 3, 0, {0, 9}, 12},
      {"easy down", 0, 20, 0, {1, 5}, 15},
      {"easy down below zero", 0, 3, 0, {1, 5}, 0},
      {"other type keeps the score", 3, 20, 17, {}, 17},
      {"negative type keeps the score", -1, 20, 9, {}, 9},
  };
  for (const Case& c : cases) {
    std::deque<int> draws(c.draws.begin(), c.draws.end());
    // Hands out the scripted draws in order and checks that they lie within the bounds asked for,
    // so a changed range fails as well as a changed number of draws.
    auto range = [&](int lo, int hi) {
      EXPECT_FALSE(draws.empty()) << c.name << ": one draw too many";
      // Taking the front of an empty deque is undefined, so an extra draw gets the lower bound
      // after the failure is noted.
      if (draws.empty()) return lo;
      const int v = draws.front();
      draws.pop_front();
      EXPECT_GE(v, lo) << c.name;
      EXPECT_LE(v, hi) << c.name;
      return v;
    };
    EXPECT_EQ(FruitGameManager::ComputerScore(c.botType, c.local, c.current, range), c.expected) << c.name;
    // Leftover numbers mean that a draw was skipped, even if the score happens to be right.
    EXPECT_TRUE(draws.empty()) << c.name << ": draws left";
  }
}

// Against the screen's own random source, what the player sees: 3 against Easy shows 8 to 12 or
// 0; 20 against Hard shows 30 to 35; Medium lands on both sides of the local score.
TEST(FruitComputerTest, ComputerScoresShownOnTheScreenStayInTheirRanges) {
  MatchFixture f(1.0f, /*computer=*/true);
  std::set<int> easy, hard, medium;
  // The draws are random here. With 300 rounds it is very unlikely that one of the expected values
  // fails to turn up.
  for (int i = 0; i < 300; ++i) {
    f.botType = 0;
    // From 3, going up adds 5 to 9 and gives 8 to 12, while going down by the same amounts would
    // fall below zero and gives 0.
    f.match().CurrentScoreManage(3);
    easy.insert(std::stoi(f.Text("playerScoreTxt2")));
    f.botType = 2;
    f.match().CurrentScoreManage(20);
    hard.insert(f.match().playerScoreCnt2);
    f.botType = 1;
    f.match().CurrentScoreManage(20);
    medium.insert(f.match().playerScoreCnt2);
  }
  EXPECT_EQ(easy, (std::set<int>{0, 8, 9, 10, 11, 12}));
  EXPECT_EQ(hard, (std::set<int>{30, 31, 32, 33, 34, 35}));
  // A lowest value under 20 needs the easy way down, and a highest of 30 or more needs the hard
  // way, so both branches of Medium were taken.
  EXPECT_TRUE(*medium.begin() < 20 && *medium.rbegin() >= 30);
  EXPECT_EQ(f.Text("playerScoreTxt1"), "20");
  EXPECT_TRUE(f.sent.empty());
}

TEST(FruitMessageTest, ScoreChangesGoToTheRoomWithTheOtherSeatInPlayerNo) {
  // The message names the receiver's seat: 1 sends 2 and 2 sends 1. Any other seat number here
  // goes out unchanged.
  struct Case {
    int seat, playerNo;
  } cases[] = {{1, 2}, {2, 1}, {3, 3}, {0, 0}};
  for (const Case& c : cases) {
    MatchFixture f(1.0f, false, c.seat);
    f.match().CurrentScoreManage(7);
    ASSERT_EQ(f.sent.size(), 1u) << c.seat;
    EXPECT_EQ(f.sent[0].ev, "FruitChangeData");
    // Compares the dumped text, which fixes the order of the members and the number types along
    // with the values.
    EXPECT_EQ(f.sent[0].data.dump(),
              R"({"PlayerID":"me","TournamentID":"t1","PlayerNo":)" + std::to_string(c.playerNo) +
                  R"(,"Score":7,"RoomId":"room-7"})")
        << c.seat;
    EXPECT_EQ(f.Text("playerScoreTxt1"), "7");
    EXPECT_EQ(f.Text("playerScoreTxt2"), "0") << "the opponent's score waits for its own message";
  }
}

// A whole match against the computer, slicing all along: the room hears nothing.
TEST(FruitMessageTest, NothingIsSentWithAComputerOpponent) {
  MatchFixture f(0.5f, /*computer=*/true);
  f.botType = 2;
  int sliced = 0;
  // The match lasts half a minute, while a single search may go on longer. If it finds no fruit,
  // the break below ends the loop.
  while (f.match().flag == 0) {
    const auto fruit = f.NextFruit();
    if (!fruit) break;
    f.SwipeAcross(fruit->second);
    ++sliced;
  }
  EXPECT_GT(sliced, 3);
  EXPECT_GT(f.match().playerScoreCnt1, 0);
  // Type 2 sets the computer's score at least 10 above the local one whenever the local score
  // changes, so the gap must still hold at the end.
  EXPECT_GE(f.match().playerScoreCnt2, f.match().playerScoreCnt1 + 10);
  EXPECT_EQ(f.resultShows, 1);
  EXPECT_TRUE(f.sent.empty());
}

// A swipe of the pointer across a fruit on the screen: the score goes up, shows and is sent.
TEST(FruitPointerTest, ASwipeAcrossAFruitScoresThroughCurrentScoreManage) {
  MatchFixture f;
  const auto fruit = f.NextFruit();
  ASSERT_TRUE(fruit.has_value());
  f.SwipeAcross(fruit->second);
  // At least 1 and not exactly 1, because the same swipe may also cross other fruit.
  ASSERT_GE(f.match().play().score(), 1);
  EXPECT_EQ(f.match().playerScoreCnt1, f.match().play().score());
  EXPECT_EQ(f.Text("playerScoreTxt1"), std::to_string(f.match().play().score()));
  ASSERT_FALSE(f.sent.empty());
  // The message carries the total so far and not the points of this swipe.
  EXPECT_EQ(f.sent.back().data[contract::fruit::kScore], f.match().play().score());
  // A tap on the next one does nothing.
  const auto next = f.NextFruit();
  ASSERT_TRUE(next.has_value());
  // Counted right before the tap. Down and up at one point draw no path, so no score changes and
  // no message is added.
  const std::size_t before = f.sent.size();
  f.Pointer(engine::PointerPhase::Down, next->second);
  f.Pointer(engine::PointerPhase::Up, next->second);
  EXPECT_EQ(f.sent.size(), before);
}

TEST(FruitScreenTest, PanelsShowTheLocalPlayerFirstAndSeatOneHoldsTheDice) {
  // The same two players are seen from both seats. The local one moves to the first panel, a long
  // name is shortened with dots, and isDiceClick is true for seat 1 alone.
  struct Case {
    int seat;
    const char* mine;
    const char* theirs;
    bool dice;
  } cases[] = {{1, "Meenakshi ...", "Ravi", true}, {2, "Ravi", "Meenakshi ...", false}};
  for (const Case& c : cases) {
    MatchFixture f(1.0f, false, c.seat);
    EXPECT_EQ(f.Text("playerNameTxt1"), c.mine);
    EXPECT_EQ(f.Text("playerNameTxt2"), c.theirs);
    EXPECT_EQ(core::DataManager::Instance->isDiceClick, c.dice);
  }
}

// The end of a match between two phones: each sends its final score and waits for the other's.
TEST(FruitResultTest, TheResultWaitsForTheOtherPhonesFinalScore) {
  {
    SCOPED_TRACE("the other's final score comes during the wait");
    // 0.1 minutes is a match of 6 seconds. No fruit is swiped, so the final score sent is 0.
    MatchFixture f(0.1f);
    // A running score only updates the opponent's number. It does not count as the final one, so
    // the wait still takes place.
    f.match().FruitReceiveData(4);
    f.Run(6);
    ASSERT_EQ(f.match().flag, 1);
    ASSERT_FALSE(f.sent.empty());
    EXPECT_EQ(f.sent.back().ev, "FruitFinalScore");
    EXPECT_EQ(f.sent.back().data[contract::fruit::kScore], 0);
    EXPECT_EQ(f.resultShows, 0);
    f.Run(2);
    EXPECT_EQ(f.resultShows, 0);
    // Ends the wait inside the call itself: the result is there before another frame runs.
    f.match().FruitReceiveFinal(5);
    EXPECT_EQ(f.resultShows, 1);
    EXPECT_EQ(f.Text("playerScoreTxt2"), "5");
    f.match().FruitReceiveData(9);  // late and out of order: the result stands
    EXPECT_EQ(f.match().playerScoreCnt2, 5);
    // Passes the moment at which the wait would have run out, to show that it does not bring up
    // the result a second time.
    f.Run(fruit::kFinalScoreWait);
    EXPECT_EQ(f.resultShows, 1);
  }
  {
    SCOPED_TRACE("no final score comes: the last one counts when the wait ends");
    MatchFixture f(0.1f);
    f.match().FruitReceiveData(4);
    while (f.match().flag == 0) f.Frame();
    // Stops 0.2 seconds short of the limit and then goes 0.2 past it, which leaves room for the
    // 0.02 steps of the clock.
    f.Run(fruit::kFinalScoreWait - 0.2);
    EXPECT_EQ(f.resultShows, 0);
    f.Run(0.4);
    EXPECT_EQ(f.resultShows, 1);
    EXPECT_EQ(f.match().playerScoreCnt2, 4);
  }
  {
    SCOPED_TRACE("the other phone ran out first: our clock ends with it, ours goes, the result shows at once");
    MatchFixture f(0.1f);
    f.Run(1);
    // About 5 of the 6 seconds are left. The final score from the other phone ends the match here
    // too, and since that score is already in, nothing is left to wait for.
    f.match().FruitReceiveFinal(3);
    EXPECT_EQ(f.match().flag, 1) << "no more play here";
    EXPECT_EQ(f.Text("timerTxt"), "00:00");
    EXPECT_EQ(f.resultShows, 1);
    ASSERT_FALSE(f.sent.empty());
    EXPECT_EQ(f.sent.back().ev, "FruitFinalScore");
    EXPECT_EQ(f.sent.back().data[contract::fruit::kScore], f.match().playerScoreCnt1);
    f.Run(6);
    EXPECT_EQ(f.resultShows, 1);
    EXPECT_EQ(f.match().playerScoreCnt2, 3);
  }
  {
    SCOPED_TRACE("a final score with most of our clock left does not end ours; it shows when ours ends");
    MatchFixture f(1.0f);
    f.Run(1);
    // About 59 seconds are left, so the score is stored and play goes on. When our clock ends, the
    // stored score lets the result show in that same frame.
    f.match().FruitReceiveFinal(3);
    EXPECT_EQ(f.match().flag, 0);
    EXPECT_EQ(f.resultShows, 0);
    while (f.match().flag == 0) f.Frame();
    EXPECT_EQ(f.resultShows, 1);
    EXPECT_EQ(f.match().playerScoreCnt2, 3);
  }
}


// What the room relays from the other phone; only a message for this match and this seat counts.
TEST(FruitMessageTest, ReceivedScoresPassTheFilterOrAreLeftAlone) {
  const nlohmann::json good = nlohmann::json::parse(
      R"({"PlayerID":"other","TournamentID":"t1","PlayerNo":1,"Score":12,"RoomId":"room-7"})");
  // Builds a copy of the good message with one member changed, or removed when null is given, so
  // each row breaks a single rule.
  auto with = [&](const char* key, nlohmann::json value) {
    nlohmann::json m = good;
    if (value.is_null()) m.erase(key);
    else m[key] = std::move(value);
    return m;
  };
  // PlayerNo must be the receiver's own seat, which is 1 in this fixture. The score has to be a
  // whole number of at least 0: text, a fraction, a negative or a missing value leaves the shown
  // score at 0.
  struct Case {
    const char* name;
    std::string ev;
    nlohmann::json data;
    bool taken;
  } cases[] = {
      {"from the other seat", "FruitChangeData", good, true},
      {"our own echo", "FruitChangeData", with("PlayerID", "me"), false},
      {"another room", "FruitChangeData", with("RoomId", "room-8"), false},
      {"another tournament", "FruitChangeData", with("TournamentID", "t2"), false},
      {"meant for the other seat", "FruitChangeData", with("PlayerNo", 2), false},
      {"no seat", "FruitChangeData", with("PlayerNo", nullptr), false},
      {"score as text", "FruitChangeData", with("Score", "12"), false},
      {"score with a fraction", "FruitChangeData", with("Score", 12.5), false},
      {"negative score", "FruitChangeData", with("Score", -3), false},
      {"no score", "FruitChangeData", with("Score", nullptr), false},
      {"not an object", "FruitChangeData", nlohmann::json::array({1, 2}), false},
      {"another game's message", "SnakeData", good, false},
  };
  for (const Case& c : cases) {
    MatchFixture f;
    EXPECT_EQ(f.match().Receive(c.ev, c.data), c.taken) << c.name;
    EXPECT_EQ(f.Text("playerScoreTxt2"), c.taken ? "12" : "0") << c.name;
  }
  MatchFixture f;
  // The final message goes through the same entry point as a running score, but also marks the
  // other side as finished.
  EXPECT_TRUE(f.match().Receive("FruitFinalScore", good));
  EXPECT_TRUE(f.match().otherFinalReceived());
  EXPECT_EQ(f.match().playerScoreCnt2, 12);
}


TEST(FruitResultTest, TheResultIsHandedOverOnceAndAWalkOverEndsTheMatchAtOnce) {
  {
    MatchFixture f(0.1f, /*computer=*/true);
    EXPECT_FALSE(f.match().TakeResult().has_value()) << "no result while the clock runs";
    f.match().CurrentScoreManage(6);
    f.Run(6);
    // Taking the result uses it up. This first call gets the scores, and the next one gets
    // nothing, so a second panel has no result to work with.
    const auto result = f.match().TakeResult();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->playerScore, 6);
    EXPECT_EQ(result->opponentScore, f.match().playerScoreCnt2);
    EXPECT_FALSE(result->otherLeft);
    EXPECT_FALSE(f.match().TakeResult().has_value()) << "a second panel pays nothing";
  }
  {
    MatchFixture f;
    f.match().CurrentScoreManage(2);
    f.match().FruitReceiveData(9);
    f.Run(1);
    // Ends the match inside the call, with most of the minute left, and shows the result although
    // no final score has come.
    f.match().OtherLeft();
    EXPECT_EQ(f.resultShows, 1);
    EXPECT_EQ(f.match().flag, 1);
    // One score message was sent before this. The count must stay the same over the next three
    // seconds, when a final score would otherwise follow.
    const std::size_t sent = f.sent.size();
    f.Run(3);
    EXPECT_EQ(f.sent.size(), sent) << "a walk-over sends no final score";
    const auto result = f.match().TakeResult();
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->otherLeft);
    EXPECT_EQ(result->playerScore, 2);
    // A second notice about the same departure changes nothing.
    f.match().OtherLeft();
    EXPECT_EQ(f.resultShows, 1);
  }
}


// The result panel decides a fruit match as it does a carrom one: the higher final score wins the
// prize, a tie splits it, a walk-over wins, and the credit is made once with the game's note.
TEST(FruitResultTest, ThePanelPaysTheHigherFinalScoreOnceAsForCarrom) {
  // The panel finds the fruit result through a registry shared by the whole process, so this comes
  // before the first match is built.
  fruit::RegisterFruitResult();
  // The prize is 18: the higher score gets it, a tie gets 9, a loss gets no credit but is still
  // reported. When the other player has left, 1 against 8 still counts as a win.
  struct Case {
    const char* name;
    int mine, theirs;
    bool left;
    std::vector<std::pair<float, std::string>> credits;
    const char* status;
  } cases[] = {
      {"higher score", 9, 4, false, {{18.0f, "Win Fruit-room-7"}}, "win"},
      {"tie", 6, 6, false, {{9.0f, "Win Fruit-room-7"}}, "tie"},
      {"lower score", 2, 7, false, {}, "loss"},
      {"the other left", 1, 8, true, {{18.0f, "Win Fruit-room-7"}}, "win"},
  };
  for (const Case& c : cases) {
    MatchFixture f(0.1f, false, 1, /*panel=*/true);
    f.match().CurrentScoreManage(c.mine);
    f.match().FruitReceiveData(c.theirs);
    if (c.left) {
      // Leaving shows the result straight away, so the clock need not run down as it does in the
      // other branch.
      f.match().OtherLeft();
    } else {
      f.match().FruitReceiveFinal(c.theirs);
      f.Run(6);
    }
    // Gives the panel some frames after it has been switched on, as its credit and report are
    // checked next.
    f.Run(0.5);
    EXPECT_EQ(f.credits, c.credits) << c.name;
    EXPECT_EQ(f.reports, (std::vector<std::string>{c.status})) << c.name;
    // Shown again (a second panel of the same match): nothing more.
    auto* panel = f.app.FindRoot(boardgames::kMatchWinRoot);
    ASSERT_NE(panel, nullptr);
    // The frame between off and on lets the app see the panel as hidden, so switching it on again
    // is a real second showing.
    panel->SetActive(false);
    f.app.Frame();
    panel->SetActive(true);
    f.Run(0.2);
    EXPECT_EQ(f.credits.size(), c.credits.size()) << c.name;
  }
  // The registry outlives this test, so the entry is taken out again and later tests start without
  // it.
  boardgames::MatchWinManager::RegisterGame("Fruit", nullptr);
}

}  // namespace
