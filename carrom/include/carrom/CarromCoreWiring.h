// Fills a carrom screen's settings from the long-lived objects: seat, names, preferences, sounds.
#pragma once

#include <functional>
#include <string>

#include "carrom/CarromScreen.h"
#include "carrom/MasterStrikeManager.h"

namespace carrom {

// Reads DataManager (seat, player id, tournament, seated players, preferences), LevelManager
// (turn time) and AudioManager (effects) where they exist. The room id and the relay belong to
// the real-time channel and are read through roomId and relay at the moment of sending.
CarromScreenConfig CarromConfigFromCore(CarromLayout layout, float playTimeMinutes,
                                        std::function<std::string()> roomId, CarromSocketManager::Relay relay);

// The Master Strike screen's settings: LevelManager's strikes and rewards, DataManager's
// preference store ("striker", "audio" and the screen's own keys), the click and effect sounds.
MasterStrikeConfig MasterStrikeConfigFromCore(CarromLayout layout);

}  // namespace carrom
