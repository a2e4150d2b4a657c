// The carrom screen on the run's connection object.
#include "realtime/CarromWiring.h"

#include "carrom/CarromCoreWiring.h"
#include "core/InterfaceText.h"
#include "realtime/BotManager.h"
#include "realtime/TestSocketIO.h"

namespace realtime {

carrom::CarromScreenConfig CarromConfigFromRealtime(carrom::CarromLayout layout) {
  const float minutes = TestSocketIO::Instace && TestSocketIO::Instace->playTime > 0 ? TestSocketIO::Instace->playTime : 5.0f;
  // Read at each call: the connection object outlives the screen, but a test may end it first.
  auto config = carrom::CarromConfigFromCore(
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
  config.opponentIsComputer = BotManager::Instance != nullptr && BotManager::Instance->isConnectBot;
  config.computerLabel = core::InterfaceText("computer_opponent");
  return config;
}

}  // namespace realtime
