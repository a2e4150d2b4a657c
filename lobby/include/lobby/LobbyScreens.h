// The screens of the lobby folder: the studio logo, "Splash", "Login" and "Main".
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/gfx/Sprite.h"
#include "engine/os/GoogleSignIn.h"
#include "engine/os/OsServices.h"
#include "engine/os/StoreUpdates.h"
#include "engine/runtime/App.h"
#include "engine/ui/Layout.h"
#include "lobby/LobbyPanels.h"
#include "lobby/RoomPort.h"

namespace lobby {

struct LobbyScreensDef {
  engine::ui::LayoutLibrary* layouts = nullptr;       // required
  engine::OsServices* os = nullptr;
  engine::GoogleSignIn* google = nullptr;
  engine::StoreUpdates* store = nullptr;              // the lobby's store update check; null: none
  // Makes the long-lived objects of every screen (DataManager, sound players, ...).
  std::function<void(engine::App&)> longLived;
  std::string termUrl, stateLookupUrl;
  std::string paymentGatewayUpiUrl, productPageUrl;   // empty: the service's sandbox gateway, no page
  std::function<engine::SpriteRef(const std::string&)> qrCode;  // upi: links drawn to scan; null: text only
  std::vector<std::string> states;                    // the about-you drop-down
  RoomPort rooms;
  std::function<int()> secondsOfDay;                  // null: the device clock
  std::function<int(int, int)> random;                // null: the device's
  bool loginTestMode = false;                         // developer builds only
  LobbyPanels panels;                                 // the lobby's panels of other folders
  std::array<std::string, 4> socialPages;             // Facebook, Instagram, Twitter, Telegram
};

// Registers "Studio", "Splash", "Login" and "Main". The def's pointers must outlive the app.
void RegisterLobbyScreens(engine::App& app, const LobbyScreensDef& def);

}  // namespace lobby
