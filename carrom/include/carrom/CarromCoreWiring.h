// Fills a carrom screen's settings from the long-lived objects: seat, names, preferences, sounds.
#pragma once

#include <functional>
#include <string>

#include "carrom/CarromScreen.h"

namespace carrom {

// Reads DataManager (seat, player id, tournament, seated players, preferences), LevelManager
// (turn time) and AudioManager (effects) where they exist. The room id and the relay belong to
// the real-time channel and are read through roomId and relay at the moment of sending.
CarromScreenConfig CarromConfigFromCore(CarromLayout layout, float playTimeMinutes,
                                        std::function<std::string()> roomId, CarromSocketManager::Relay relay);

}  // namespace carrom
