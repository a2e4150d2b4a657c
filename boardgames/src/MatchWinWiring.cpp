// The result panel wired to TestSocketIO, BotManager and DataManager's money movements.
#include "boardgames/MatchWinWiring.h"

#include "core/DataManager.h"
#include "realtime/BotManager.h"
#include "realtime/TestSocketIO.h"

namespace boardgames {

// Fills a MatchWinHooks with lambdas that capture nothing and look up the TestSocketIO, BotManager
// and DataManager singletons on each call. The hooks can therefore be built before those objects
// exist and follow whichever instance is current. With a null singleton the room id reads as empty
// and the bot flag as false, while the other hooks return without doing anything and without
// telling the caller.
MatchWinHooks MatchWinHooksFromRealtime() {
  using realtime::BotManager;
  using realtime::TestSocketIO;
  MatchWinHooks h;
  h.roomId = [] { return TestSocketIO::Instace ? TestSocketIO::Instace->roomid : std::string(); };
  h.isConnectBot = [] { return BotManager::Instance != nullptr && BotManager::Instance->isConnectBot; };
  // The socket and the bot manager are checked separately, so a missing one does not keep the
  // other's state from being reset.
  h.clearRoom = [] {
    if (TestSocketIO* sio = TestSocketIO::Instace) {
      sio->roomid.clear();
      sio->userdata.clear();
      sio->playTime = 0;
    }
    if (BotManager* bots = BotManager::Instance) {
      bots->isBotAvalible = false;
      bots->isConnectBot = false;
    }
  };
  h.leaveRoom = [] {
    if (TestSocketIO::Instace) TestSocketIO::Instace->LeaveRoom();
  };
  h.addAmount = [](float amount, const std::string& roomId, const std::string& note, const std::string& logType,
                   float commission, const std::string& status) {
    if (core::DataManager::Instance)
      core::DataManager::Instance->AddAmount(amount, roomId, note, logType, commission, status);
  };
  h.sendLeaderBoardData = [](const std::string& playerId, float amountWon, const std::string& tournamentId,
                             int winner, const std::string& gameId, const std::string& note,
                             const std::string& players, const std::string& status) {
    if (core::DataManager::Instance)
      core::DataManager::Instance->SendLeaderBoardData(playerId, amountWon, tournamentId, winner, gameId, note,
                                                       players, status);
  };
  return h;
}

}  // namespace boardgames
