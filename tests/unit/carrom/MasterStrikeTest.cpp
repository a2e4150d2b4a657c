// Master Strike headless on a manual clock: strikes through the pointer and the real physics on
// seeded spots, the daily free attempt, the panels and the reward kept in a real store file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "carrom/MasterStrikeManager.h"
#include "carrom/MasterStrikeStrikerAnimator.h"
#include "carrom/StrikerMover.h"
#include "BoardFrames.h"
#include "engine/runtime/App.h"
#include "engine/store/MemoryPreferenceStore.h"
#include "engine/store/SqlitePreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

using namespace carrom;

namespace {

constexpr std::int64_t kHour = 36000000000;  // ticks
// Some moment of 2026 in ticks; the manual clock's zero.
constexpr std::int64_t kTicksAtZero = 639000000000000000;

// Straight lines from a base-line place to a top pocket, a piece on each: a full strike along a
// line pockets its piece. The lines keep clear of the other pieces.
struct Line {
  float strikerX;
  Vec2 pocket;
  float at;  // share of the way from the striker to the pocket where the piece lies
  Vec2 Piece(float baseY) const {
    const Vec2 from{strikerX, baseY};
    return from + (pocket - from) * at;
  }
};
const Line kLines[] = {{-0.6f, {-1.839125f, 1.839125f}, 0.6f},
                       {0.6f, {1.839125f, 1.839125f}, 0.6f},
                       {1.1f, {-1.839125f, 1.839125f}, 0.5f}};

struct Challenge : BoardFrames {
  // `prefs`: the store the screen keeps its keys in (a memory one when null).
  explicit Challenge(engine::PreferenceStore* store = nullptr) : prefs(store ? store : &memory) {
    EXPECT_TRUE(LoadCarromLayout(DefaultCarromLayoutPath(), config.layout));
    const float baseY = -config.layout.baseLineY;
    config.spots = {{kLines[0].Piece(baseY)}, {kLines[1].Piece(baseY)}, {kLines[2].Piece(baseY)}};
    config.nowTicks = TicksFromClock(clock, kTicksAtZero);
    config.log = [this](const std::string& line) { log.push_back(line); };
    config.playSound = [this](const std::string& name, float) { sounds.push_back(name); };
    config.buttonClick = [this] { ++clicks; };
    app.RegisterScene("Main", [](engine::App& a) { a.CreateObject("Main"); });
  }
  void Open() {
    config.prefs = prefs;
    app.RegisterScene(kMasterStrikeScreen, [this](engine::App& a) {
      ASSERT_NE(CreateMasterStrikeScreen(a, layouts, config), nullptr) << layouts.error();
    });
    app.LoadScene(kMasterStrikeScreen);
    Run(kFrame * 2);
  }
  MasterStrikeManager& M() const { return *MasterStrikeManager::Instance; }

  // Slides the striker to x, pulls back from it against `direction` by `pull` and lets go.
  void Strike(float x, Vec2 direction, float pull = 1.2f) {
    const Vec2 handle = M().strikerMover->HandlePosition();
    Pointer(engine::PointerPhase::Down, handle);
    Pointer(engine::PointerPhase::Move, {x, handle.y});
    Pointer(engine::PointerPhase::Up, {x, handle.y});
    const Vec2 at = M().World().Position(M().playerStriker);
    const float len = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    const Vec2 back = at - direction * (pull / len);
    Pointer(engine::PointerPhase::Down, at);
    Pointer(engine::PointerPhase::Move, back);
    Pointer(engine::PointerPhase::Up, back);
  }
  // A strike along line k, then time for everything to stop and the striker to come back.
  void StrikeLine(int k) {
    const Line& l = kLines[k];
    const Vec2 from{l.strikerX, -config.layout.baseLineY};
    Strike(l.strikerX, l.pocket - from);
    Run(12.0);
  }
  // A strike along the base line into the side cushions, away from every piece.
  void Miss() {
    Strike(0.0f, {1.0f, 0.0f}, 0.6f);
    Run(12.0);
  }
  bool Shown(const std::string& path) const {
    const engine::GameObject* n = app.Find(std::string(kMasterStrikeHud) + "/" + path);
    return n != nullptr && n->activeInHierarchy();
  }
  std::string Text(const std::string& path) const {
    const engine::GameObject* n = app.Find(std::string(kMasterStrikeHud) + "/" + path);
    return n != nullptr ? n->GetComponent<engine::ui::Text>()->text : "<missing>";
  }
  void Press(const std::string& path) {
    engine::GameObject* n = app.Find(std::string(kMasterStrikeHud) + "/" + path);
    ASSERT_NE(n, nullptr) << path;
    bool pressed = false;
    app.Call([&] { pressed = n->GetComponent<engine::ui::Button>()->Press(); });  // as a tap does
    ASSERT_TRUE(pressed) << path;
    Run(kFrame);
  }
  bool Logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
  int Sounded(const std::string& name) const { return static_cast<int>(std::count(sounds.begin(), sounds.end(), name)); }
  engine::ui::Color Marker(int i) const {
    return app.Find(std::string(kMasterStrikeHud) + "/chanceSprites/chance (" + std::to_string(i) + ")")
        ->GetComponent<engine::ui::Image>()
        ->tint;
  }

  engine::ui::LayoutLibrary layouts;
  engine::MemoryPreferenceStore memory;
  engine::PreferenceStore* prefs;
  MasterStrikeConfig config;
  std::vector<std::string> log, sounds;
  int clicks = 0;
};

std::filesystem::path StoreFile(const char* name) {
  return std::filesystem::temp_directory_path() / ("vantrelo-" + std::string(name) + "-" + std::to_string(::getpid()) + ".db");
}

}  // namespace

TEST(MasterStrike, AFirstVisitOffersTheFreeAttemptWithThreePiecesOnTheirSpotsAndTheFreeBounds) {
  Challenge c;
  c.Open();
  MasterStrikeManager& m = c.M();
  ASSERT_EQ(m.pucks.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    const Vec2 p = m.World().Position(m.pucks[k]);
    EXPECT_NEAR(p.x, kLines[k].Piece(-c.config.layout.baseLineY).x, 1e-4) << k;
  }
  EXPECT_EQ(m.chance, 3);
  EXPECT_TRUE(c.Shown("helpPanel"));
  EXPECT_FALSE(c.Shown("timerPanel"));
  EXPECT_FALSE(c.Shown("earlyAccessPanel"));
  EXPECT_EQ(c.Text("helpPanel/helpMessage"), "Plot all coins using 3 strike");
  EXPECT_EQ(c.Text("helpPanel/maxCoinsText"), "7500");
  EXPECT_EQ(c.Text("helpPanel/maxGemsText"), "10");
  EXPECT_EQ(c.Text("helpPanel/minCoinsText"), "500");
  // Before the free start the striker cannot be shot.
  c.Strike(0.0f, {0.0f, 1.0f});
  c.Run(1.0);
  EXPECT_FALSE(m.strikerAnimator->isMoving);
  EXPECT_EQ(m.chance, 3);
  EXPECT_FALSE(c.prefs->HasKey(MasterStrikeManager::KEY_TIME));
}

TEST(MasterStrike, ThreeStrikesPocketingEveryPieceEndWithTheThreePieceRewardOfTheFreeAttempt) {
  Challenge c;
  c.Open();
  const std::int64_t now = kTicksAtZero + static_cast<std::int64_t>(c.clock.Now() * 1e7);
  c.Press("helpPanel/PlayFree");
  EXPECT_FALSE(c.Shown("helpPanel"));
  EXPECT_TRUE(c.Shown("infoPanel"));
  EXPECT_EQ(c.Text("infoPanel/maxCoinsText"), "7500");
  EXPECT_EQ(c.prefs->GetString(MasterStrikeManager::KEY_TIME), std::to_string(now));
  MasterStrikeManager& m = c.M();
  for (int k = 0; k < 3; ++k) {
    c.StrikeLine(k);
    EXPECT_EQ(m.goaled, k + 1) << "strike " << k;
    EXPECT_EQ(m.chance, 2 - k);
    EXPECT_EQ(c.prefs->GetInt(MasterStrikeManager::CHANCE, -1), 2 - k);
    if (k < 2) {
      EXPECT_FALSE(c.Shown("rewardPanel"));
    }
  }
  EXPECT_TRUE(m.pucks.empty()) << "pocketed pieces leave the board";
  EXPECT_GE(c.Sounded("striker_hit"), 3);
  EXPECT_GE(c.Sounded("puck_hit"), 3) << "each strike meets its piece";
  EXPECT_GE(c.Sounded("pocket"), 3);
  EXPECT_TRUE(c.Logged("Master Striker 3"));
  EXPECT_EQ(m.reward, (Reward{1, 0, 7500}));
  EXPECT_TRUE(c.Shown("rewardPanel"));
  EXPECT_EQ(c.Text("rewardPanel/rewardMessage"), "You have earned 7500 coins");
  EXPECT_EQ(c.Sounded("gameover"), 1);
  EXPECT_FALSE(c.Shown("infoPanel"));
  EXPECT_FALSE(c.Shown("buyChancePanel"));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(c.Marker(i), m.chanceUnAvaibale) << i;
  c.Press("rewardPanel/CollectReward");
  EXPECT_FALSE(c.Shown("rewardPanel"));
  EXPECT_EQ(c.Sounded("coin_collect"), 1);
  EXPECT_EQ(c.prefs->GetInt(kMasterStrikePocketedKey), 3);
  EXPECT_EQ(c.prefs->GetInt(kMasterStrikeRewardTypeKey), 1);
  EXPECT_EQ(c.prefs->GetInt(kMasterStrikeRewardAmountKey), 7500);
  // Over: the striker stays put whatever the player does.
  c.Strike(0.0f, {0.0f, 1.0f});
  c.Run(1.0);
  EXPECT_FALSE(m.strikerAnimator->isMoving);
}

TEST(MasterStrike, AllPiecesInBeforeTheStrikesRunOutEndTheChallengeWhenThatStrikeStops) {
  Challenge c;
  c.Open();
  c.Press("helpPanel/PlayFree");
  MasterStrikeManager& m = c.M();
  // The pockets report every piece during the first strike (a pocket may report one twice).
  c.Miss();
  ASSERT_EQ(m.chance, 2);
  const std::vector<BodyId> pieces = m.pucks;
  c.Strike(0.0f, {1.0f, 0.0f}, 0.6f);
  for (BodyId p : pieces) m.GoaledPuck(p);
  m.GoaledPuck(pieces[0]);
  m.GoaledPuck(m.playerStriker);
  EXPECT_EQ(m.goaled, 3);
  c.Run(12.0);
  EXPECT_EQ(m.chance, 1);
  EXPECT_TRUE(c.Logged("Master Striker 3"));
  EXPECT_TRUE(c.Shown("rewardPanel"));
  EXPECT_EQ(c.Text("rewardPanel/rewardMessage"), "You have earned 7500 coins");
  EXPECT_FALSE(m.canShoot);
}

TEST(MasterStrike, OnePieceThenTwoMissesShowsTheBuyPanelAndItsClosingTheOnePieceReward) {
  const auto file = StoreFile("masterstrike-one");
  std::filesystem::remove(file);
  {
    engine::SqlitePreferenceStore store(file);
    Challenge c(&store);
    c.Open();
    c.Press("helpPanel/PlayFree");
    c.StrikeLine(0);
    c.Miss();
    EXPECT_FALSE(c.Shown("buyChancePanel"));
    c.Miss();
    MasterStrikeManager& m = c.M();
    EXPECT_EQ(m.goaled, 1);
    EXPECT_EQ(m.chance, 0);
    EXPECT_TRUE(c.Logged("Non Master Striker1"));
    EXPECT_TRUE(c.Shown("buyChancePanel"));
    EXPECT_EQ(c.Text("buyChancePanel/maxCoinsText"), "25000");
    EXPECT_EQ(c.Text("buyChancePanel/maxGemsText"), "125");
    EXPECT_EQ(c.Text("buyChancePanel/minCoinsText"), "15000");
    EXPECT_FALSE(c.Shown("rewardPanel")) << "the reward waits for the buy panel to close";
    const int clicks = c.clicks;
    c.Press("buyChancePanel/BuyMoreRounds");
    EXPECT_EQ(c.clicks, clicks + 1);
    EXPECT_EQ(m.chance, 0) << "buying grants nothing";
    c.Press("buyChancePanel/CloseFinishedPanel");
    EXPECT_FALSE(c.Shown("buyChancePanel"));
    EXPECT_TRUE(c.Shown("OpenChancePanel"));
    EXPECT_TRUE(c.Shown("rewardPanel"));
    EXPECT_EQ(c.Text("rewardPanel/rewardMessage"), "You have earned 500 coins");
    EXPECT_EQ(c.Sounded("win"), 1);
    // Opening and closing the buy panel again shows the reward no second time.
    c.Press("rewardPanel/CollectReward");
    c.Press("OpenChancePanel");
    EXPECT_TRUE(c.Shown("buyChancePanel"));
    c.Press("buyChancePanel/CloseFinishedPanel");
    EXPECT_FALSE(c.Shown("rewardPanel"));
    EXPECT_EQ(c.Sounded("win"), 1);
  }
  // The client's store opened again: the attempt's record and its start are still there, and
  // the screen opened again counts down instead of offering the free attempt.
  engine::SqlitePreferenceStore again(file);
  EXPECT_EQ(again.GetInt(kMasterStrikePocketedKey), 1);
  EXPECT_EQ(again.GetInt(kMasterStrikeRewardTypeKey), 1);
  EXPECT_EQ(again.GetInt(kMasterStrikeRewardAmountKey), 500);
  EXPECT_EQ(again.GetInt(MasterStrikeManager::CHANCE, -1), 0);
  ASSERT_TRUE(again.HasKey(MasterStrikeManager::KEY_TIME));
  Challenge later(&again);
  later.clock.Advance(60.0);
  later.Open();
  EXPECT_FALSE(later.Shown("helpPanel"));
  EXPECT_TRUE(later.Shown("timerPanel"));
  EXPECT_TRUE(later.Shown("earlyAccessPanel"));
  std::filesystem::remove(file);
}

TEST(MasterStrike, ThreeMissesShowNoRewardAndRecordNone) {
  Challenge c;
  c.prefs->SetInt(kMasterStrikeRewardAmountKey, 7500);  // an earlier attempt's
  c.Open();
  c.Press("helpPanel/PlayFree");
  for (int k = 0; k < 3; ++k) c.Miss();
  MasterStrikeManager& m = c.M();
  EXPECT_EQ(m.goaled, 0);
  EXPECT_EQ(m.reward, (Reward{}));
  EXPECT_TRUE(c.Logged("Non Master Striker0"));
  EXPECT_TRUE(c.Shown("buyChancePanel"));
  c.Press("buyChancePanel/CloseFinishedPanel");
  EXPECT_FALSE(c.Shown("rewardPanel"));
  EXPECT_EQ(c.Sounded("win") + c.Sounded("gameover"), 0);
  EXPECT_EQ(c.prefs->GetInt(kMasterStrikePocketedKey, -1), 0);
  EXPECT_EQ(c.prefs->GetInt(kMasterStrikeRewardAmountKey, -1), 0);
  EXPECT_EQ(m.pucks.size(), 3u);
  EXPECT_GE(c.Sounded("board_hit"), 3) << "the misses run into the cushions";
  EXPECT_EQ(c.Sounded("pocket"), 0);
}

TEST(MasterStrike, TheFreeAttemptIsRefusedWithin24HoursAndOfferedAfterThem) {
  Challenge c;
  // The last free start 23 hours before the screen opens.
  c.prefs->SetString(MasterStrikeManager::KEY_TIME, std::to_string(kTicksAtZero - 23 * kHour));
  c.Open();
  EXPECT_FALSE(c.Shown("helpPanel"));
  EXPECT_TRUE(c.Shown("timerPanel"));
  EXPECT_TRUE(c.Shown("earlyAccessPanel"));
  EXPECT_EQ(c.Text("earlyAccessPanel/maxCoinsText"), "50000");
  EXPECT_EQ(c.Text("earlyAccessPanel/maxGemsText"), "250");
  EXPECT_EQ(c.Text("earlyAccessPanel/minCoinsText"), "30000");
  EXPECT_EQ(c.Text("timerPanel/timerText"), "0h 59m 59s");
  // A press that reaches the hidden button starts nothing.
  c.app.Call([&] { c.M().PlayFree(); });
  c.Run(kFrame);
  EXPECT_FALSE(c.M().canShoot);
  EXPECT_EQ(c.prefs->GetString(MasterStrikeManager::KEY_TIME), std::to_string(kTicksAtZero - 23 * kHour));
  c.Press("earlyAccessPanel/CloseEarlyAccessPanel");
  EXPECT_FALSE(c.Shown("earlyAccessPanel"));
  EXPECT_TRUE(c.Shown("OpenEarlyAccessPanel"));
  EXPECT_FALSE(c.Shown("rewardPanel"));
  c.Press("OpenEarlyAccessPanel");
  EXPECT_TRUE(c.Shown("earlyAccessPanel"));
  c.Run(30 * 60.0);
  EXPECT_EQ(c.Text("timerPanel/timerText").substr(0, 6), "0h 29m");
  // The wait ends while the screen is open: the help panel offers the attempt.
  c.Run(30 * 60.0 + 1.0);
  EXPECT_TRUE(c.Shown("helpPanel"));
  EXPECT_FALSE(c.Shown("timerPanel"));
  EXPECT_FALSE(c.Shown("earlyAccessPanel"));
  EXPECT_FALSE(c.Shown("OpenEarlyAccessPanel"));
  const std::int64_t now = kTicksAtZero + static_cast<std::int64_t>(c.clock.Now() * 1e7);
  c.Press("helpPanel/PlayFree");
  EXPECT_TRUE(c.M().canShoot);
  const std::string started = c.prefs->GetString(MasterStrikeManager::KEY_TIME);
  EXPECT_EQ(started, std::to_string(now));
  // A second press of the same attempt does not move its start.
  c.Run(5.0);
  c.app.Call([&] { c.M().PlayFree(); });
  EXPECT_EQ(c.prefs->GetString(MasterStrikeManager::KEY_TIME), started);
  // The screen opened again right after: a full day to wait.
  c.Press("PlayAgain");
  c.Run(kFrame);
  EXPECT_TRUE(c.Shown("timerPanel"));
  EXPECT_EQ(c.Text("timerPanel/timerText").substr(0, 9), "23h 59m 5");
  c.Press("GoToHome");
  EXPECT_EQ(c.app.sceneName(), "Main");
}

TEST(MasterStrike, AStartRecordedLaterThanNowOrUnreadableWaitsAtMostADay) {
  struct Case {
    const char* name;
    std::string stored;
    bool ready;
    const char* timer;
  } cases[] = {
      {"a start a year ahead (clock set back)", std::to_string(kTicksAtZero + 24 * 365 * kHour), false, "23h 59m 59s"},
      {"exactly 24 hours ago", std::to_string(kTicksAtZero - 24 * kHour), true, ""},
      {"not a number", "yesterday", true, ""},
      {"absent", "", true, ""},
  };
  for (const Case& k : cases) {
    Challenge c;
    if (!k.stored.empty()) c.prefs->SetString(MasterStrikeManager::KEY_TIME, k.stored);
    c.Open();
    EXPECT_EQ(c.Shown("helpPanel"), k.ready) << k.name;
    EXPECT_EQ(c.Shown("timerPanel"), !k.ready) << k.name;
    if (!k.ready) {
      EXPECT_EQ(c.Text("timerPanel/timerText"), k.timer) << k.name;
    }
  }
}

TEST(MasterStrike, RewardTableByPiecesAndMode) {
  const MasterStrikeLevels levels;
  struct Case {
    int pocketed, mode;
    Reward reward;
  } cases[] = {
      {3, 0, {1, 0, 7500}},  {2, 0, {2, 0, 10}},  {1, 0, {1, 0, 500}},   {0, 0, {0, 0, 0}},
      {3, 1, {1, 1, 25000}}, {2, 1, {2, 1, 125}}, {1, 1, {1, 1, 15000}}, {0, 1, {0, 1, 0}},
      {3, 2, {1, 2, 50000}}, {2, 2, {2, 2, 250}}, {1, 2, {1, 2, 30000}}, {0, 2, {0, 2, 0}},
  };
  for (const Case& k : cases)
    EXPECT_EQ(MasterStrikeManager::RewardFor(k.pocketed, k.mode, levels), k.reward) << k.pocketed << " in mode " << k.mode;
}
