// The board-game frame and the gifts on the run's long-lived objects.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "boardgames/GameUIManager.h"
#include "realtime/GameRegistry.h"

namespace boardgames {

// Click and lobby music from SoundManager, leaving through TestSocketIO and BotManager, the
// lobby screen, the preferences, modeType and the game-status call of DataManager; each object
// is read at the moment of use.
GameShellHooks GameShellHooksFromRealtime();

// Our gift as "SendGift" to the room: our id, tournament and room.
void SendGiftToRoom(const std::string& giftId);

// The frame, its gift panel and the gift message, on the run's objects, over the screen just made.
GameUIManager* CreateGameShellFromRealtime(engine::App& app, engine::ui::LayoutLibrary& layouts, GameShellConfig config);

// A relayed gift ("data" object) of the other seat of our room and tournament pops up beside
// their avatar. "SendGift" names the gift by id; "SendGiftMessage" by number and only when it
// names us as the receiver. Anything else, our own echo included, is dropped.
void ReceiveGiftMessage(const std::string& ev, const nlohmann::json& data);

// What the room client routes to the gift panel of any match screen (no game type of its own).
realtime::GameDef GiftMessages();

}  // namespace boardgames
