// The games the room client knows: what each one receives and how it hears that the other seat left.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "contract/GameMessages.h"

namespace realtime {

// What a game tells the room client about itself; filled by the game's own folder.
struct GameDef {
  std::string gameType;  // DataManager.gameType of its tournaments ("Carrom")
  std::string screen;    // the root name of its match screen
  // The relayed messages it acts on (declared with the game's messages in contract/).
  std::vector<contract::MessageRoute> receives;
  // One of `receives` arrived: its name and its "data" (null when absent or unreadable).
  std::function<void(const std::string& ev, const nlohmann::json& data)> onMessage;
  // The other seat left the two-seat room of our tournament while we are still in it; the game
  // decides whether a match of its own runs and then gives the walk-over. Null: nothing happens.
  std::function<void()> onOpponentLeft;
};

// Owned by the program and handed to the room client; games register before the first screen.
// Main thread only.
class GameRegistry {
 public:
  // Adds a game, or replaces the one of the same game type. A def without a game type or screen
  // (what every match screen receives, such as gifts) is found by its messages only.
  void Register(GameDef def);
  // No side effects. The game that receives `ev`; null when none does.
  const GameDef* ForMessage(std::string_view ev) const;
  // No side effects. The game of that game type; null when none is registered.
  const GameDef* ForType(std::string_view gameType) const;
  // No side effects. The game whose match screen has that root name; null when none.
  const GameDef* ForScreen(std::string_view screen) const;
  // No side effects. The handler name `ev` runs in a registered game; empty when none.
  std::string_view HandlerOf(std::string_view ev) const;
  const std::vector<GameDef>& games() const { return games_; }

 private:
  std::vector<GameDef> games_;
};

}  // namespace realtime
