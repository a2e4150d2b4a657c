// The fruit screen's settings as the program makes them, from the run's long-lived objects.
#pragma once

#include "boardgames/GameUIManager.h"
#include "fruit/FruitGameManager.h"

namespace fruit {

// The entered tournament's match length (1 minute when none), the room's name, the relay and
// sender through TestSocketIO and DataManager, the computer player's flags from BotManager, the
// lobby music from SoundManager. Each is read at the moment of use. Main thread.
FruitScreenConfig FruitConfigFromRealtime();

// The result panel decides a fruit match from the final scores FruitGameManager hands over once,
// and pays and reports it as it does a carrom match. Main thread, before the first match.
void RegisterFruitResult();

// The board-game frame on the fruit screen: its rules pages, the bar under the players' plates,
// the gifts below them.
boardgames::GameShellConfig FruitShellConfig();

// The fruit screen of the entered match with `config`, the board-game frame and its gift panel
// over it, and the result panel that decides it over both. Main thread.
FruitGameManager* CreateFruitMatch(engine::App& app, engine::ui::LayoutLibrary& layouts, FruitScreenConfig config);

}  // namespace fruit
