// Fruit on the room client.
#include "fruit/FruitRealtime.h"

#include <iterator>

#include "contract/FruitMessages.h"
#include "fruit/FruitGameManager.h"

namespace fruit {

// Describes the game to the room client, with one constant serving as both game type and screen
// name.
realtime::GameDef FruitGame() {
  realtime::GameDef def;
  def.gameType = contract::fruit::kGameType;
  def.screen = contract::fruit::kGameType;
  def.receives.assign(std::begin(contract::fruit::kReceived), std::end(contract::fruit::kReceived));
  // The match is looked up as each message arrives, so one that comes while no match exists is
  // dropped.
  def.onMessage = [](const std::string& ev, const nlohmann::json& data) {
    if (FruitGameManager* match = FruitGameManager::Instance) match->Receive(ev, data);
  };
  def.onOpponentLeft = [] {
    if (FruitGameManager* match = FruitGameManager::Instance) match->OtherLeft();
  };
  return def;
}

}  // namespace fruit
