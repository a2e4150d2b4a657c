// A new game adds its registration here, once for both programs.
#include "GameList.h"

#include "boardgames/GameShellWiring.h"
#include "carrom/CarromRealtime.h"
#include "fruit/FruitRealtime.h"
#include "snake/SnakeRealtime.h"

namespace games {

void RegisterGames(realtime::GameRegistry& registry) {
  registry.Register(carrom::CarromGame());
  registry.Register(snake::SnakeGame());
  registry.Register(fruit::FruitGame());
  registry.Register(boardgames::GiftMessages());
}

}  // namespace games
