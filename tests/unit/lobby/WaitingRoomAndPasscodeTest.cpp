// The click of the passcode dialog's controls and the waiting room's back button, heard through
// the recording sound player; and the id the waiting room's lone computer opponent gets.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/DataManager.h"
#include "core/SoundManager.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/runtime/App.h"
#include "engine/store/MemoryPreferenceStore.h"
#include "engine/ui/Layout.h"
#include "lobby/LoginManager.h"
#include "lobby/MainMenuManager.h"
#include "lobby/TournamentLoadPanel.h"
#include "lobby/UiBinding.h"

namespace lobby {
namespace {

class Sounds : public ::testing::Test {
 protected:
  void Long(engine::App& a) {
    if (core::DataManager::Instance == nullptr)
      a.CreateObject("DataManager")->AddComponent<core::DataManager>(core::DataManagerDef{&prefs});
    if (core::SoundManager::Instance == nullptr)
      a.CreateObject("SoundManager")->AddComponent<core::SoundManager>(core::SoundManagerDef{&audio, &prefs});
  }
  void Run(double seconds) {
    for (double t = 0; t < seconds; t += 0.02) {
      clock.Advance(0.02);
      app.Frame();
    }
  }
  long Clicks() const {
    const auto played = audio.Played();
    return std::count(played.begin(), played.end(), "click");
  }
  // Presses the control and tells how many clicks it made.
  long ClicksOf(engine::GameObject* root, const std::string& path) {
    auto* b = Part<engine::ui::Button>(root, path);
    EXPECT_NE(b, nullptr) << path;
    if (b == nullptr) return -1;
    const long before = Clicks();
    app.Call([b] { b->Press(); });
    return Clicks() - before;
  }

  // The long-lived objects use the store and the sound backend until the app has gone.
  engine::MemoryPreferenceStore prefs;
  engine::RecordingAudioBackend audio;
  engine::ui::LayoutLibrary layouts;
  engine::ManualClock clock;
  engine::App app{clock};
};

TEST_F(Sounds, PasscodeButtonAndItsCloseControlClick) {
  engine::GameObject* root = nullptr;
  LoginManager* login = nullptr;
  app.RegisterScene("Login", [&](engine::App& a) {
    Long(a);
    root = layouts.InstantiateRoot(a, "Login");
    ASSERT_NE(root, nullptr) << layouts.error();
    login = root->AddComponent<LoginManager>(LoginManagerDef{});
  });
  app.LoadScene("Login");
  Run(0.05);
  ASSERT_NE(login, nullptr);
  for (int mode : {1, 2}) {
    app.Call([&] { login->OpenPinDialog(mode); });
    // A short PIN is refused, and the press is still heard.
    app.Call([&] { Part<engine::ui::InputField>(root, "pinDialog/pinInputField")->Type("12"); });
    EXPECT_EQ(ClicksOf(root, "pinDialog/PinDialogButtonClick"), 1) << "mode " << mode;
    EXPECT_EQ(GetText(root, "pinDialog/msgTextPin"), "Invalid Pin Number");
    EXPECT_EQ(ClicksOf(root, "pinDialog/ClosePinDialogClick"), 1) << "mode " << mode;
    EXPECT_FALSE(root->Find("pinDialog")->activeSelf());
  }
  // With sound off nothing is heard.
  prefs.SetInt("SoundValue", 1);
  app.Call([&] { login->OpenPinDialog(2); });
  EXPECT_EQ(ClicksOf(root, "pinDialog/PinDialogButtonClick"), 0);
  EXPECT_EQ(ClicksOf(root, "pinDialog/ClosePinDialogClick"), 0);
}

// The lobby with a waiting room open and a seat port that records the computer opponents asked for.
class WaitingRoomLobby : public Sounds {
 protected:
  void SetUp() override {
    app.RegisterScene("Main", [this](engine::App& a) {
      Long(a);
      prefs.SetInt("OpenReffer", 1);
      root = layouts.InstantiateRoot(a, "Main");
      ASSERT_NE(root, nullptr) << layouts.error();
      MainMenuDef def{&layouts};
      def.rooms.seatOneBot = [this](const std::string& suffix) {
        suffixes.push_back(suffix);
        core::JoinPlayerData bot;
        bot.userId = "bot" + suffix;
        core::DataManager::Instance->joinPlayerDatas.push_back(bot);
        return true;
      };
      lobby = root->AddComponent<MainMenuManager>(def);
    });
    app.LoadScene("Main");
    Run(0.05);
    ASSERT_NE(lobby, nullptr);
    auto* dm = core::DataManager::Instance;
    dm->gameType = "Carrom";
    core::JoinPlayerData me;
    me.userId = "64f0c0ffee0000000000000a";
    dm->joinPlayerDatas = {me};
    app.Call([this] { lobby->GenerateLoadingPanel(true); });
    Run(0.05);
    ASSERT_NE(TournamentLoadPanel::Instance, nullptr);
  }
  engine::GameObject* root = nullptr;
  MainMenuManager* lobby = nullptr;
  std::vector<std::string> suffixes;
};

TEST_F(WaitingRoomLobby, BackButtonClicks) {
  EXPECT_EQ(ClicksOf(TournamentLoadPanel::Instance->gameObject(), "BackButtonClick"), 1);
  Run(0.05);
  EXPECT_EQ(TournamentLoadPanel::Instance, nullptr);
}

TEST_F(WaitingRoomLobby, LoneOpponentAtTheEndIsALudoIdAndOneWhileLoadingTakesTheGame) {
  app.Call([] { TournamentLoadPanel::Instance->ConnectToBot(); });
  Run(0.1);
  EXPECT_EQ(suffixes, std::vector<std::string>{"Ludo"});
  // Loading with one seat record: the opponent seated then ends with the game's type.
  suffixes.clear();
  core::DataManager::Instance->joinPlayerDatas.resize(1);
  ASSERT_NE(TournamentLoadPanel::Instance, nullptr);
  EXPECT_TRUE(TournamentLoadPanel::Instance->SecondPlayerEnterBot());
  EXPECT_EQ(suffixes, std::vector<std::string>{"Carrom"});
}

}  // namespace
}  // namespace lobby
