// The games the room client knows.
#include "realtime/GameRegistry.h"

#include <algorithm>
#include <utility>

namespace realtime {

void GameRegistry::Register(GameDef def) {
  auto same = std::find_if(games_.begin(), games_.end(), [&](const GameDef& g) { return g.gameType == def.gameType; });
  if (same != games_.end())
    *same = std::move(def);
  else
    games_.push_back(std::move(def));
}

const GameDef* GameRegistry::ForMessage(std::string_view ev) const {
  if (ev.empty()) return nullptr;
  for (const GameDef& g : games_)
    for (const contract::MessageRoute& r : g.receives)
      if (r.ev == ev) return &g;
  return nullptr;
}

const GameDef* GameRegistry::ForType(std::string_view gameType) const {
  for (const GameDef& g : games_)
    if (g.gameType == gameType) return &g;
  return nullptr;
}

const GameDef* GameRegistry::ForScreen(std::string_view screen) const {
  for (const GameDef& g : games_)
    if (g.screen == screen) return &g;
  return nullptr;
}

std::string_view GameRegistry::HandlerOf(std::string_view ev) const {
  if (const GameDef* g = ForMessage(ev))
    for (const contract::MessageRoute& r : g->receives)
      if (r.ev == ev) return r.handler;
  return {};
}

}  // namespace realtime
