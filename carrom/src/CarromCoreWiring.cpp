// The carrom screen's settings taken from DataManager, LevelManager and AudioManager.
#include "carrom/CarromCoreWiring.h"

#include "carrom/LevelManager.h"
#include "core/AudioManager.h"
#include "core/DataManager.h"
#include "core/SoundManager.h"
#include "engine/log/DebugLog.h"

namespace carrom {

// Fills the settings of the carrom and master strike screens from the app's global managers. Seat,
// names and preferences are taken while the config is built, and a manager that is missing then
// leaves the defaults in place. Sounds, pictures and menu settings are lambdas that look their
// manager up again on each call, so they do nothing, or give 0, once it is gone.
CarromScreenConfig CarromConfigFromCore(CarromLayout layout, float playTimeMinutes,
                                        std::function<std::string()> roomId, CarromSocketManager::Relay relay) {
  CarromScreenConfig cfg;
  cfg.layout = std::move(layout);
  cfg.playTimeMinutes = playTimeMinutes;
  cfg.relay = std::move(relay);
  if (LevelManager::Instance) cfg.turnTime = LevelManager::Instance->turnTime;
  if (core::DataManager* dm = core::DataManager::Instance) {
    cfg.playerNo = dm->playerNo;
    // A preference that was not stored yet counts as audio on, because the fallback is 1.
    cfg.audioEnabled = dm->prefs().GetInt("audio", 1) == 1;
    cfg.strikerIndex = dm->prefs().GetInt("striker", 0);
    const auto& seats = dm->joinPlayerDatas;
    // Seat 1 sees entry 0 as itself and entry 1 as the other player; seat 2 the other way round.
    const std::size_t mine = dm->playerNo == 1 ? 0 : 1;
    // The size checks cover a room that is not full: with one entry and playerNo 2, mine is 1, so
    // our own name stays unset and the opponent is filled from entry 0.
    if (seats.size() > mine) cfg.playerName = seats[mine].userName, cfg.playerPicture = seats[mine].pPicture;
    if (seats.size() > 1 - mine) {
      cfg.opponentName = seats[1 - mine].userName;
      cfg.opponentPicture = seats[1 - mine].pPicture;
    }
    // The ids are collected each time the sender is called, so they follow a change of room or
    // tournament after the screen was opened. An empty roomId function gives an empty room, and a
    // missing DataManager gives an empty sender.
    cfg.sender = [roomId = std::move(roomId)] {
      const core::DataManager* d = core::DataManager::Instance;
      if (!d) return CarromSender{};
      return CarromSender{d->playerData._id, d->tournamentID, d->playerNo, roomId ? roomId() : std::string()};
    };
    cfg.loadPlayerPicture = [](const std::string& address, engine::ui::Image* slot) {
      if (core::DataManager::Instance) core::DataManager::Instance->LoadProfileImage(address, slot);
    };
    cfg.loadOpponentPicture = [](const std::string& address, engine::ui::Image* slot) {
      if (core::DataManager::Instance) core::DataManager::Instance->GetImages(address, slot);
    };
  }
  // The volume argument is dropped here, since AudioManager is given the name only.
  cfg.playSound = [](const std::string& name, float) {
    if (core::AudioManager::instance) core::AudioManager::instance->PlaySound(name);
  };
  cfg.stopSound = [](const std::string& name) {
    if (core::AudioManager::instance) core::AudioManager::instance->StopSound(name);
  };
  cfg.log = [](const std::string& line) { engine::Log().Write(line); };
  cfg.stopLobbyMusic = [] {
    if (core::SoundManager::Instance) core::SoundManager::Instance->StopBackgroundMusic();
  };
  cfg.menus.buttonClick = [] {
    if (core::SoundManager::Instance) core::SoundManager::Instance->ButtonClick();
  };
  cfg.menus.startLobbyMusic = [] {
    if (core::SoundManager::Instance) core::SoundManager::Instance->StartBackgroundMusic();
  };
  // Without a DataManager this gives 0, which CarromMenus shows as sound on.
  cfg.menus.getSound = [] { return core::DataManager::Instance ? core::DataManager::Instance->GetSound() : 0; };
  cfg.menus.setSound = [](int v) {
    if (core::DataManager::Instance) core::DataManager::Instance->SetSound(v);
  };
  cfg.menus.getVibration = [] {
    return core::DataManager::Instance ? core::DataManager::Instance->GetVibration() : 0;
  };
  cfg.menus.setVibration = [](int v) {
    if (core::DataManager::Instance) core::DataManager::Instance->SetVibration(v);
  };
  return cfg;
}

MasterStrikeConfig MasterStrikeConfigFromCore(CarromLayout layout) {
  MasterStrikeConfig cfg;
  cfg.layout = std::move(layout);
  if (LevelManager::Instance) cfg.levels = LevelsOf(*LevelManager::Instance);
  if (core::DataManager* dm = core::DataManager::Instance) {
    // Only a pointer is kept, so the DataManager has to outlive whatever uses this config.
    cfg.prefs = &dm->prefs();
    cfg.audioEnabled = dm->prefs().GetInt("audio", 1) == 1;
    cfg.strikerIndex = dm->prefs().GetInt("striker", 0);
  }
  cfg.playSound = [](const std::string& name, float) {
    if (core::AudioManager::instance) core::AudioManager::instance->PlaySound(name);
  };
  cfg.stopSound = [](const std::string& name) {
    if (core::AudioManager::instance) core::AudioManager::instance->StopSound(name);
  };
  cfg.buttonClick = [] {
    if (core::SoundManager::Instance) core::SoundManager::Instance->ButtonClick();
  };
  cfg.log = [](const std::string& line) { engine::Log().Write(line); };
  return cfg;
}

}  // namespace carrom
