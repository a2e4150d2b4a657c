// In-match controls pressed through the tree: settings marks, menu, quit, leaving for the lobby.
#include <gtest/gtest.h>

#include "carrom/CarromScreen.h"
#include "carrom/CurtainAnimator.h"
#include "engine/runtime/App.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

using namespace carrom;

namespace {

// Runs the real Carrom scene on a hand-moved clock, with each config callback writing into a field
// the tests read. The callbacks capture this, so an instance has to stay where it was built. The
// members are initialised before the constructor body runs, so callbacks fired while the scene
// loads already find their fields: music starts true and is false once the constructor is done.
struct MenuScreen {
  MenuScreen() {
    CarromScreenConfig cfg;
    EXPECT_TRUE(LoadCarromLayout(DefaultCarromLayoutPath(), cfg.layout));
    cfg.playSound = [this](const std::string& name, float) { effects.push_back(name); };
    cfg.stopSound = [this](const std::string& name) { stopped.push_back(name); };
    cfg.leaveRoom = [this] { ++left; };
    cfg.stopLobbyMusic = [this] { music = false; };
    cfg.menus.buttonClick = [this] { ++clicks; };
    cfg.menus.startLobbyMusic = [this] { music = true; };
    cfg.menus.getSound = [this] { return soundValue; };
    cfg.menus.setSound = [this](int v) { soundValue = v; };
    cfg.menus.getVibration = [this] { return vibrationValue; };
    cfg.menus.setVibration = [this](int v) { vibrationValue = v; };
    cfg.menus.vibrate = [this] { ++vibrations; };
    // cfg is captured by value because the scene can be built again long after this constructor
    // has returned. The stub Main scene below gives the leaving buttons somewhere to go.
    app.RegisterScene("Carrom", [cfg](engine::App& a) { CreateCarromScreen(a, cfg); });
    app.RegisterScene("Main", [](engine::App& a) { a.CreateObject("Main"); });
    app.LoadScene("Carrom");
    Frame();
  }
  // Time moves only here, by 1/30 s a call, so 15 calls make half a second.
  void Frame() {
    clock.Advance(1.0 / 30);
    app.Frame();
  }
  // Paths are relative to the Carrom root. False means that the node is missing or that the button
  // refused the press.
  bool Press(const std::string& path) {
    auto* node = app.Find("Carrom/" + path);
    return node && node->GetComponent<engine::ui::Button>()->Press();
  }
  // A missing node reads as inactive, and so does a node that is itself on but sits under a hidden
  // parent.
  bool Active(const std::string& path) const {
    auto* node = app.Find("Carrom/" + path);
    return node && node->activeInHierarchy();
  }

  // The clock has to stay declared before the app, which is constructed from it.
  engine::ManualClock clock;
  engine::App app{clock};
  std::vector<std::string> effects, stopped;
  int left = 0, clicks = 0, vibrations = 0;
  // Both preferences count 1 as off and 0 as on, so the screen starts with sound off and vibration
  // on.
  int soundValue = 1, vibrationValue = 0;
  bool music = true;
};

}  // namespace

TEST(CarromMenus, SoundAndVibrationMarksFollowThePreferences) {
  MenuScreen m;
  EXPECT_FALSE(m.music) << "the lobby music stops as the screen opens";
  ASSERT_TRUE(m.Press("SettingsButtonClick"));
  EXPECT_TRUE(m.Active("settingsScreenObj/soundOff")) << "SoundValue 1 means off";
  EXPECT_FALSE(m.Active("settingsScreenObj/soundOn"));
  EXPECT_TRUE(m.Active("settingsScreenObj/vibOn"));

  ASSERT_TRUE(m.Press("settingsScreenObj/SoundButtonClick"));
  EXPECT_EQ(m.soundValue, 0);
  EXPECT_TRUE(m.Active("settingsScreenObj/soundOn"));
  ASSERT_TRUE(m.Press("settingsScreenObj/VibrationButtonClick"));
  EXPECT_EQ(m.vibrationValue, 1);
  // Going from 0 to 1 switches vibration off, which must not buzz; only the way back to 0 does.
  EXPECT_EQ(m.vibrations, 0);
  ASSERT_TRUE(m.Press("settingsScreenObj/VibrationButtonClick"));
  EXPECT_EQ(m.vibrationValue, 0);
  EXPECT_EQ(m.vibrations, 1) << "switched back on: a short buzz";
  ASSERT_TRUE(m.Press("settingsScreenObj/SettingsCloseButtonClick"));
  EXPECT_FALSE(m.Active("settingsScreenObj"));
  // Opening, sound, vibration twice and closing: five presses, one click each.
  EXPECT_EQ(m.clicks, 5);
}

TEST(CarromMenus, MenuExitAndQuitPanels) {
  MenuScreen m;
  ASSERT_TRUE(m.Press("MenuButtonClick"));
  ASSERT_TRUE(m.Press("menuScreenObj/LobbyButtonClick"));
  EXPECT_FALSE(m.Active("menuScreenObj"));
  EXPECT_TRUE(m.Active("exitPanel"));
  EXPECT_EQ(m.clicks, 1) << "the lobby button makes no click";
  // The number in the node's name is the value its press hands over; 1 is the one that leaves the
  // match.
  ASSERT_TRUE(m.Press("exitPanel/MenuSubButtonClick (0)"));
  EXPECT_EQ(m.clicks, 2);
  EXPECT_EQ(m.left, 0) << "any value but 1 only clicks";

  ASSERT_TRUE(m.Press("OnQuitClicked"));
  EXPECT_TRUE(m.Active("quitPanel"));
  ASSERT_TRUE(m.Press("quitPanel/OnCancelQuitClicked"));
  EXPECT_FALSE(m.Active("quitPanel"));
  EXPECT_EQ(m.clicks, 2) << "the quit panel plays the carrom click instead";
  // Opening the quit panel and cancelling it play one sound each through playSound, which is why
  // the clicks counter stays at 2.
  EXPECT_EQ(std::count(m.effects.begin(), m.effects.end(), "click"), 2);
}

TEST(CarromMenus, LeavingTheMatchGoesBackToTheLobby) {
  // Both ways out must leave the same state behind. Each gets a fresh screen, since the first one
  // ends in Main.
  for (bool viaMenu : {true, false}) {
    MenuScreen m;
    m.app.SetTimeScale(0);  // the opponent had paused
    if (viaMenu) {
      ASSERT_TRUE(m.Press("MenuButtonClick"));
      ASSERT_TRUE(m.Press("menuScreenObj/LobbyButtonClick"));
      ASSERT_TRUE(m.Press("exitPanel/MenuSubButtonClick (1)"));
      EXPECT_EQ(m.left, 1);
      EXPECT_EQ(m.app.timeScale(), 1.0);
      EXPECT_EQ(m.stopped, (std::vector<std::string>{"gameover", "tick"}));
    } else {
      ASSERT_TRUE(m.Press("OnQuitClicked"));
      ASSERT_TRUE(m.Press("quitPanel/LeaveAndGoHome"));
      EXPECT_EQ(m.stopped, (std::vector<std::string>{"gameover", "tick"}));
      // Quitting gives the seat up, so the other phone wins at once instead of timing us out,
      // and the lobby does not inherit the paused time scale.
      EXPECT_EQ(m.left, 1);
      EXPECT_EQ(m.app.timeScale(), 1.0);
    }
    // Opening the screen had set this to false, so true shows that leaving started the lobby music
    // again.
    EXPECT_TRUE(m.music);
    EXPECT_EQ(m.app.screen().orientation, engine::Orientation::LandscapeLeft);
    // The new scene's name is read only after another frame has run.
    m.Frame();
    EXPECT_EQ(m.app.sceneName(), "Main");
  }
}

TEST(CarromMenus, TheResultClosesTheCurtainAndItsButtonsLeave) {
  MenuScreen m;
  auto* screen = m.app.FindRoot("Carrom")->GetComponent<CarromScreen>();
  EXPECT_FALSE(m.Active("winScreen"));
  screen->WinUserShow();
  auto* curtain = m.app.Find("Carrom/winScreen/Curtain")->GetComponent<engine::ui::Animator>();
  EXPECT_EQ(curtain->currentState(), "close") << "the result starts the curtain";
  // Half a second in, the curtain is still moving. The 30 frames after that bring the total to 1.5
  // s, by which time it must be closed and the buttons shown.
  for (int i = 0; i < 15; ++i) m.Frame();
  EXPECT_FALSE(m.Active("home")) << "not before the curtain has closed";
  for (int i = 0; i < 30; ++i) m.Frame();
  EXPECT_EQ(curtain->currentState(), "closed");
  EXPECT_TRUE(m.Active("home"));
  EXPECT_TRUE(m.Active("share"));
  // A second result (the other player leaves after the clock ran out) keeps it closed.
  screen->WinUserShow();
  // A curtain started over would be back in "close" after this frame.
  m.Frame();
  EXPECT_EQ(curtain->currentState(), "closed");

  ASSERT_TRUE(m.Press("share/ShareScore"));
  EXPECT_EQ(m.app.sceneName(), "Carrom") << "sharing only clicks";
  ASSERT_TRUE(m.Press("home/LeaveAndGoHome"));
  EXPECT_EQ(m.left, 1);
  EXPECT_EQ(m.stopped, (std::vector<std::string>{"gameover", "tick"}));
  m.Frame();
  EXPECT_EQ(m.app.sceneName(), "Main");
}

// The colour icons beside the avatars name each side's colour: white for seat 1.
TEST(CarromMenus, CoinIconsShowEachSidesColour) {
  for (int seat : {1, 2}) {
    CarromScreenConfig cfg;
    ASSERT_TRUE(LoadCarromLayout(DefaultCarromLayoutPath(), cfg.layout));
    cfg.playerNo = seat;
    // The picture callback keeps a reference to this list, so it is declared before the app and
    // outlives it.
    std::vector<std::string> asked;
    cfg.picture = [&asked](const std::string& name) {
      asked.push_back(name);
      // A one-pixel opaque white sprite that carries the requested name, so the icon itself tells
      // which picture it was given.
      auto s = std::make_shared<engine::Sprite>();
      s->name = name;
      s->width = s->height = 1;
      s->rgba.assign(4, 255);
      return engine::SpriteRef(std::move(s));
    };
    engine::ManualClock clock;
    engine::App app{clock};
    app.RegisterScene("Carrom", [cfg](engine::App& a) { CreateCarromScreen(a, cfg); });
    app.LoadScene("Carrom");
    clock.Advance(1.0 / 30);
    app.Frame();
    const char* mine = seat == 1 ? "pieces/coin_white" : "pieces/coin_black";
    const char* theirs = seat == 1 ? "pieces/coin_black" : "pieces/coin_white";
    for (auto [path, name] : {std::pair{"Carrom/playerCoin", mine}, std::pair{"Carrom/opponentCoin", theirs}}) {
      const engine::GameObject* coin = app.Find(path);
      ASSERT_NE(coin, nullptr) << path;
      EXPECT_TRUE(coin->activeInHierarchy()) << path;
      const auto& sprite = coin->GetComponent<engine::ui::Image>()->sprite;
      ASSERT_NE(sprite, nullptr) << path;
      EXPECT_EQ(sprite->name, name) << "seat " << seat << " " << path;
      EXPECT_GT(sprite->width, 0) << "the resolver's picture, not a bare name";
    }
    // One request for each of the two icons and none besides.
    EXPECT_EQ(asked.size(), 2u);
  }
}

TEST(CarromMenus, TheScreenCanBeLeftAndOpenedAgain) {
  MenuScreen m;
  OfflineGameManager* first = OfflineGameManager::Instance;
  ASSERT_NE(first, nullptr);
  m.app.LoadScene("Main");
  m.Frame();
  // Leaving must clear both Instance pointers, or code outside the match would still reach the old
  // managers.
  EXPECT_EQ(OfflineGameManager::Instance, nullptr);
  EXPECT_EQ(CarromSocketManager::Instance, nullptr);
  m.app.LoadScene("Carrom");
  // 1.5 s for the reopened match to reach the first turn.
  for (int i = 0; i < 45; ++i) m.Frame();
  ASSERT_NE(OfflineGameManager::Instance, nullptr);
  EXPECT_TRUE(OfflineGameManager::Instance->isPlayerTurn);
  // A full set again: nine white, nine black and the red.
  EXPECT_EQ(OfflineGameManager::Instance->pucks.size(), 19u);
}
