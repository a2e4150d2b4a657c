// The lobby panels of this folder and what they are built with.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/LocalClock.h"
#include "engine/os/PushMessaging.h"
#include "lobby/LobbyPanels.h"

namespace social {

struct SocialDef {
  core::LocalClock clock;         // today's date for the date of birth; empty: the device's
  std::string fileStoreBase;      // notice pictures live at base + "/api/v1/files/"; empty: the backend
  std::vector<std::string> states;  // the editor's state drop-down; empty: IndianStates()
  float timerValue = 30;          // seconds before the phone code may be sent again
  std::string sendStr = "SEND OTP", reSendStr = "RESEND";
  int ano = 0;                    // stored as "AvatarValue" by every editor save
  std::function<int(int, int)> random;  // whole number lo..hi; empty: the device's
  engine::PushMessaging* push = nullptr;  // registration while the lobby shows; null: none
};

// No side effects. The states and union territories of India, in the drop-down's order.
const std::vector<std::string>& IndianStates();

// Openers "Profile", "EditProfile", "Notifications", "Leaderboard" and "RankList"; the push
// registration joins the lobby as it wakes.
lobby::LobbyPanels SocialPanels(SocialDef def);

}  // namespace social
