// The games the room client knows.
#include "realtime/GameRegistry.h"

#include <algorithm>
#include <utility>

namespace realtime {

namespace {

// Defs without a game type (the gifts of every match screen) are told apart by what they receive.
bool SameDef(const GameDef& a, const GameDef& b) {
  // As soon as either def has a game type, the types alone decide, so a typed def never equals an
  // untyped one.
  if (!a.gameType.empty() || !b.gameType.empty()) return a.gameType == b.gameType;
  // Only the first route counts, and two untyped defs that receive nothing are different.
  return !a.receives.empty() && !b.receives.empty() && a.receives.front().ev == b.receives.front().ev;
}

}  // namespace

void GameRegistry::Register(GameDef def) {
  // A match is overwritten in place, so registering a game again keeps its position in the search
  // order.
  auto same = std::find_if(games_.begin(), games_.end(), [&](const GameDef& g) { return SameDef(g, def); });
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
  // Untyped defs hold an empty gameType, so without this check an empty query would return the
  // first of them.
  if (gameType.empty()) return nullptr;
  for (const GameDef& g : games_)
    if (g.gameType == gameType) return &g;
  return nullptr;
}

const GameDef* GameRegistry::ForScreen(std::string_view screen) const {
  if (screen.empty()) return nullptr;
  for (const GameDef& g : games_)
    if (g.screen == screen) return &g;
  return nullptr;
}

std::string_view GameRegistry::HandlerOf(std::string_view ev) const {
  // When two games list the same ev, the handler comes from the one registered first, as in
  // ForMessage.
  if (const GameDef* g = ForMessage(ev))
    for (const contract::MessageRoute& r : g->receives)
      if (r.ev == ev) return r.handler;
  return {};
}

}  // namespace realtime
