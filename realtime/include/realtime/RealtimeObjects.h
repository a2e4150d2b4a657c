// The long-lived objects of the real-time side, made with the first screen.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "core/MatchContext.h"
#include "engine/os/OsServices.h"
#include "engine/runtime/App.h"
#include "realtime/GameRegistry.h"

namespace realtime {

// What the program hands over; everything must outlive the app's objects.
struct RealtimeServices {
  std::string url;                  // the real-time server (the setting "realtimeUrl")
  engine::OsServices* os = nullptr; // null: the screen-sleep setting is left alone
  std::filesystem::path assetDir;   // holds bots/names.json; empty: no computer-player names
  std::function<int(int lo, int hi)> random;  // the computer players' draws; null: the device's
  const GameRegistry* games = nullptr;  // the registered games; null: none
  core::MatchContext* match = nullptr;  // the program's match context; null: each object's own
};

// Creates "SocketIO" (the connection), TestSocketIO and BotManager as roots of the screen being
// built. Call it from every screen that holds them: the first copies persist, later copies go
// (a later "SocketIO" with its TestSocketIO, so there is only ever one connection).
// Main thread, inside a builder.
void CreateRealtimeObjects(engine::App& app, const RealtimeServices& services);

}  // namespace realtime
