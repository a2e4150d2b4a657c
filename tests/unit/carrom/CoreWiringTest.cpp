// The carrom screen takes its seat, names, preferences and sender from DataManager.
#include <gtest/gtest.h>

#include "carrom/CarromCoreWiring.h"
#include "carrom/LevelManager.h"
#include "core/DataManager.h"
#include "engine/runtime/App.h"
#include "engine/store/MemoryPreferenceStore.h"
#include "engine/ui/Text.h"

using namespace carrom;

// Builds a carrom config from a live DataManager and LevelManager, then a screen from that config,
// and checks what arrives at each stage. The managers and the preference store are filled before
// CarromConfigFromCore runs, because their values are expected in the config it returns. A manual
// clock drives a single frame, so nothing depends on real time. The second test skips the managers
// and fills the config by hand, to check that the opponent's computer tag follows its flag.
TEST(CarromCoreWiring, SeatNamesPreferencesAndSenderComeFromTheLongLivedObjects) {
  engine::ManualClock clock;
  engine::App app(clock);
  engine::MemoryPreferenceStore prefs;
  prefs.SetInt("audio", 0);
  core::DataManagerDef def;
  def.prefs = &prefs;
  app.CreateObject("DataManager")->AddComponent<core::DataManager>(def);
  auto* levels = app.CreateObject("LevelManager")->AddComponent<LevelManager>();
  levels->turnTime = 45.0f;
  // No frame has run yet, so AddComponent itself must already have set Instance for this
  // dereference to work.
  core::DataManager& dm = *core::DataManager::Instance;
  dm.playerNo = 2;
  dm.playerData._id = "bob";
  dm.tournamentID = "t1";
  // Bob matches both the id and seat 2 set above, which leaves the other entry to supply the
  // opponent's name and picture.
  dm.joinPlayerDatas = {{"alice", "Alice Wonderland Long", "", "", 1, 0, "http://pics/a.png"},
                        {"bob", "Bob", "", "", 2, 0, "http://pics/b.png"}};

  std::string room = "room7";
  CarromLayout layout;
  ASSERT_TRUE(LoadCarromLayout(DefaultCarromLayoutPath(), layout));
  std::vector<nlohmann::ordered_json> sent;
  CarromScreenConfig cfg = CarromConfigFromCore(
      layout, 3.0f, [&room] { return room; },
      [&sent](const std::string&, const nlohmann::ordered_json& d) { sent.push_back(d); });
  EXPECT_EQ(cfg.playerNo, 2);
  EXPECT_FALSE(cfg.audioEnabled);
  EXPECT_EQ(cfg.turnTime, 45.0f);
  EXPECT_EQ(cfg.playerName, "Bob");
  EXPECT_EQ(cfg.opponentName, "Alice Wonderland Long");
  EXPECT_EQ(cfg.opponentPicture, "http://pics/a.png");

  CreateCarromScreen(app, cfg);
  clock.Advance(1.0 / 30);
  app.Frame();
  // The config keeps the full name; only the view shortens it, here to ten characters (the space
  // counts) plus three dots.
  EXPECT_EQ(app.Find("Carrom/opponentNameView")->GetComponent<engine::ui::Text>()->text, "Alice Wond...");
  EXPECT_EQ(app.Find("Carrom/playerNameView")->GetComponent<engine::ui::Text>()->text, "Bob");
  room = "room8";  // read when sending
  app.FindRoot("Carrom")->GetComponent<CarromScreen>()->Socket().SendCarromTurn();
  ASSERT_FALSE(sent.empty());
  // ordered_json keeps insertion order, so this comparison pins the order of the keys as well as
  // their values.
  EXPECT_EQ(sent.back().dump(), R"({"PlayerID":"bob","TournamentID":"t1","PlayerNo":2,"RoomId":"room8"})");
}

TEST(CarromComputerOpponent, TheOtherSeatIsMarkedOnlyWhenItIsAComputer) {
  for (const bool computer : {false, true}) {
    SCOPED_TRACE(computer);
    engine::ManualClock clock;
    engine::App app(clock);
    CarromScreenConfig cfg;
    ASSERT_TRUE(LoadCarromLayout(DefaultCarromLayoutPath(), cfg.layout));
    cfg.opponentIsComputer = computer;
    cfg.computerLabel = "\u0915\u0902\u092A\u094D\u092F\u0942\u091F\u0930";  // as the Hindi interface says it
    CreateCarromScreen(app, cfg);
    clock.Advance(1.0 / 30);
    app.Frame();
    const engine::GameObject* tag = app.Find("Carrom/opponentComputerTag");
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->activeSelf(), computer);
    EXPECT_EQ(tag->GetComponent<engine::ui::Text>()->text, cfg.computerLabel);
  }
}
