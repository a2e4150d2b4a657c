// Snakes and ladders on the run's long-lived objects: the screen's settings, its players and the
// whole match screen with its result panel.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "boardgames/GameUIManager.h"
#include "engine/gfx/Sprite.h"
#include "engine/runtime/App.h"
#include "engine/ui/Layout.h"
#include "realtime/GameRegistry.h"
#include "snake/SnakeScreen.h"

namespace snake {

// Seat, room size and computer opponent from DataManager and BotManager, the match length of the
// entered tournament (5 minutes when none), the relay and room of TestSocketIO, the sounds of
// SoundManager and the debug log. Each long-lived object is read at the moment of use. Main thread.
SnakeConfig SnakeConfigFromRealtime();
// The two players of the room as this phone shows them (ours first).
SnakePlayers SnakePlayersFromCore();

// What the room client routes to snakes: its relayed messages to the match screen (kept until it
// has started), and the other seat's departure as the walk-over of a running match.
realtime::GameDef SnakeGame();

// A snakes message relayed by the room ("data" object): handed to the match screen, or kept (a
// few) until its screen has started, since the other phone may open the match and roll first.
void SnakeRoomMessage(const std::string& ev, const nlohmann::json& data);
// The kept messages, handed to the screen that has just started (SnakeConfig::started).
void SnakeTakeEarlyMessages(SnakeManager& m);
// The other seat left the room: the walk-over of a running match.
void SnakeOpponentLeft();

// The board-game frame on the snakes screen: its rules pages, the bar over the top panel, the
// gifts beside the avatars.
boardgames::GameShellConfig SnakeShellConfig();

// Makes the "Snake" screen of the entered match in the app's current screen: the board, the
// board-game frame with its gift panel, the result panel it ends on (paid and reported through
// the panel's money calls), pictures from `picture`.
// `adjust` may change the settings before the screen is made (the bot listens to them). Main thread.
engine::GameObject* CreateSnakeMatch(engine::App& app, engine::ui::LayoutLibrary& layouts,
                                     std::function<engine::SpriteRef(const std::string&)> picture,
                                     const std::function<void(SnakeConfig&)>& adjust = nullptr);

}  // namespace snake
