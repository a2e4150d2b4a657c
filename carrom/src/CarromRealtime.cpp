// Carrom on the room client.
#include "carrom/CarromRealtime.h"

#include <iterator>

#include "carrom/CarromCoreWiring.h"
#include "carrom/CarromSocketManager.h"
#include "carrom/OfflineGameManager.h"
#include "contract/CarromMessages.h"
#include "core/InterfaceText.h"
#include "realtime/BotManager.h"
#include "realtime/TestSocketIO.h"

namespace carrom {

realtime::GameDef CarromGame() {
  realtime::GameDef def;
  def.gameType = contract::carrom::kGameType;
  def.screen = contract::carrom::kGameType;
  def.receives.assign(std::begin(contract::carrom::kReceived), std::end(contract::carrom::kReceived));
  def.onMessage = [](const std::string& ev, const nlohmann::json& data) {
    if (CarromSocketManager* csm = CarromSocketManager::Instance) csm->Handle(ev, data);
  };
  def.onOpponentLeft = [] {
    CarromSocketManager* csm = CarromSocketManager::Instance;
    if (csm == nullptr || csm->match == nullptr) return;
    // The one left in the room wins; the result screen marks the other "Left".
    csm->isOtherPlayLeft = true;
    csm->playerScoreCnt1 = csm->match->player.score;
    csm->playerScoreCnt2 = 0;
    csm->match->WinUserShow();
  };
  return def;
}

CarromScreenConfig CarromConfigFromRealtime(CarromLayout layout) {
  using realtime::TestSocketIO;
  const float minutes = TestSocketIO::Instace && TestSocketIO::Instace->playTime > 0 ? TestSocketIO::Instace->playTime : 5.0f;
  // Read at each call: the connection object outlives the screen, but a test may end it first.
  auto config = CarromConfigFromCore(
      std::move(layout), minutes, [] { return TestSocketIO::Instace ? TestSocketIO::Instace->roomid : std::string(); },
      [](const std::string& ev, const nlohmann::ordered_json& data) {
        if (TestSocketIO::Instace) TestSocketIO::Instace->Senddata(ev, data);
      });
  // Leaving from the in-match menu or for inactivity gives up the room and the entry.
  config.leaveRoom = [] {
    if (TestSocketIO::Instace) TestSocketIO::Instace->LeaveRoom();
  };
  if (config.playerNo != 2) config.playerNo = 1;  // opened without a seat: play the near side
  // In a two-seat room with a computer player, the other seat is the computer.
  config.opponentIsComputer = realtime::BotManager::Instance != nullptr && realtime::BotManager::Instance->isConnectBot;
  config.computerLabel = core::InterfaceText("computer_opponent");
  return config;
}

}  // namespace carrom
