// The fruit screen on the run's connection object, seat records and computer-player flags.
#include "fruit/FruitWiring.h"

#include "boardgames/GameShellWiring.h"
#include "boardgames/MatchWinManager.h"
#include "boardgames/MatchWinWiring.h"
#include "core/DataManager.h"
#include "core/SoundManager.h"
#include "realtime/BotManager.h"
#include "realtime/TestSocketIO.h"

namespace fruit {

// Connects the fruit screen to the run's connection, player data, bot and sound objects. Play time
// and room name are copied once, when the config is built, while the hooks look their singletons
// up at each call and so follow later changes. CreateFruitMatch makes the screen first, then the
// shell and the win panel, and hands that panel to the match.
FruitScreenConfig FruitConfigFromRealtime() {
  using realtime::BotManager;
  using realtime::TestSocketIO;
  FruitScreenConfig c;
  const TestSocketIO* sio = TestSocketIO::Instace;
  // No connection, or a play time of zero or less, gives a one-minute match.
  c.playTimeMinutes = sio != nullptr && sio->playTime > 0 ? sio->playTime : 1.0f;
  c.roomName = sio != nullptr ? sio->roomid : std::string();
  FruitHooks& h = c.hooks;
  h.relay = [](const std::string& ev, const nlohmann::ordered_json& data) {
    if (TestSocketIO::Instace) TestSocketIO::Instace->Senddata(ev, data);
  };
  h.sender = [] {
    FruitSender s;
    if (const core::DataManager* dm = core::DataManager::Instance) {
      s.playerId = dm->playerData._id;
      s.tournamentId = dm->tournamentID;
      s.playerNo = dm->playerNo;
    }
    // The room comes from the connection, not the player data, so it is filled in even when there
    // is no DataManager.
    if (TestSocketIO::Instace) s.roomId = TestSocketIO::Instace->roomid;
    return s;
  };
  h.isConnectBot = [] { return BotManager::Instance != nullptr && BotManager::Instance->isConnectBot; };
  h.botType = [] { return BotManager::Instance != nullptr ? static_cast<int>(BotManager::Instance->botType) : 0; };
  h.stopLobbyMusic = [] {
    if (core::SoundManager::Instance) core::SoundManager::Instance->StopBackgroundMusic();
  };
  return c;
}

void RegisterFruitResult() {
  using boardgames::MatchWinManager;
  // The match is looked up when the scores are asked for, so registering can come before any match
  // exists; without a match or a result the answer is nullopt.
  MatchWinManager::RegisterGame(kFruitScreen, []() -> std::optional<boardgames::MatchScores> {
    FruitGameManager* match = FruitGameManager::Instance;
    const std::optional<FruitResult> r = match != nullptr ? match->TakeResult() : std::nullopt;
    if (!r) return std::nullopt;
    return boardgames::MatchScores{r->playerScore, r->opponentScore, r->otherLeft,
                                   MatchWinManager::Decide(r->playerScore, r->opponentScore, r->otherLeft)};
  });
}

boardgames::GameShellConfig FruitShellConfig() {
  boardgames::GameShellConfig c;
  c.gameName = kFruitScreen;
  c.rulesLayout = "panels/FruitRules";
  c.barFromTop = 175;
  c.myGiftAt = {-180, 380};
  c.theirGiftAt = {180, 380};
  return c;
}

FruitGameManager* CreateFruitMatch(engine::App& app, engine::ui::LayoutLibrary& layouts, FruitScreenConfig config) {
  FruitGameManager* match = CreateFruitScreen(app, layouts, std::move(config));
  boardgames::CreateGameShellFromRealtime(app, layouts, FruitShellConfig());
  engine::GameObject* result = boardgames::CreateMatchWinPanel(app, layouts, boardgames::MatchWinHooksFromRealtime());
  // A null match skips this link and goes back to the caller, but the shell and the win panel have
  // been made by then.
  if (match != nullptr) match->winScreenObj = result;
  return match;
}

}  // namespace fruit
