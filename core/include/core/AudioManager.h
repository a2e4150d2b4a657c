// The long-lived carrom effect player: named effects, gated by the preference "audio".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSource.h"
#include "engine/runtime/SingleInstance.h"
#include "engine/store/PreferenceStore.h"

namespace core {

// One named effect; its source is made when the player starts.
struct SoundCarrom {
  std::string name;
  engine::AudioClipRef clip;
  float volume = 1;
  bool loop = false;
  float pitch = 1;
  std::unique_ptr<engine::AudioSource> source;
};

struct AudioManagerDef {
  engine::AudioBackend* audio = nullptr;     // required; outlives the player
  engine::PreferenceStore* prefs = nullptr;  // required; "audio" is read at every use
  // The entries; empty: one for every effect name above and in `moreNames` the backend has a clip for.
  std::vector<SoundCarrom> sounds;
  std::vector<std::string> moreNames;  // a screen's own effects (the carrom board's contacts, pockets)
};

// The first instance is kept for the whole run; a later copy removes itself.
class AudioManager : public engine::Behaviour {
 public:
  static inline AudioManager* instance = nullptr;

  static inline const std::string PLAY_PLACE_CARD = "place_card";
  static inline const std::string PLAY_HIT_CARD = "hit";
  static inline const std::string PLAY_ADD_CARD = "add_cards";
  static inline const std::string PLAY_WIN = "win";
  static inline const std::string PLAY_LOSE = "lost";
  static inline const std::string PLAY_CLICK = "click";
  static inline const std::string PLAY_PLAYER_JOINED = "player_joined";
  static inline const std::string PLAY_PLAYER_TURN = "player_turn";
  static inline const std::string PLAY_TICK = "tick";
  static inline const std::string PLAY_CHAT = "chat";
  static inline const std::string PLAY_COIN_COLLECT = "coin_collect";
  static inline const std::string PLAYER_LEFT = "player_left";
  static inline const std::string GAME_OVER = "gameover";
  static inline const std::string PLAY_POINT_SCORED = "point_scored";
  static inline const std::string PLAY_FOUL = "foul";
  static inline const std::string PLAY_STRIKER_DRAG = "striker_drag";
  static inline const std::string PLAY_GEM_AQUIRED = "gem_aquired";

  // Every effect name above, in declared order.
  static const std::vector<std::string>& EffectNames();

  explicit AudioManager(AudioManagerDef def);

  std::vector<SoundCarrom> sounds;
  std::vector<SoundCarrom> sounds1;  // a second list nothing plays

  void Awake() override;
  // Makes one source per entry with its clip, volume, loop flag and pitch.
  void Start() override;
  void OnDestroy() override;

  static AudioManager* getInstance() { return instance; }
  // Only while "audio" is 1: the first entry of that name that has a source plays.
  void PlaySound(const std::string& name);
  // Stops the first entry of that name that is playing, whatever the setting.
  void StopSound(const std::string& name);

 private:
  AudioManagerDef def_;
};

}  // namespace core
