// Carrom effect player.
#include "core/AudioManager.h"

#include <cassert>

#include "core/PrefKeys.h"

namespace core {

// Builds a table of named effects at construction, gives each entry its own audio source in Start,
// and plays or stops entries by name. Until Start has run the entries have no source, so PlaySound
// and StopSound pass over them. Playing depends on a preference read at every call; stopping does
// not.
const std::vector<std::string>& AudioManager::EffectNames() {
  static const std::vector<std::string> kNames = {
      PLAY_PLACE_CARD, PLAY_HIT_CARD,     PLAY_ADD_CARD,     PLAY_WIN,          PLAY_LOSE,
      PLAY_CLICK,      PLAY_PLAYER_JOINED, PLAY_PLAYER_TURN, PLAY_TICK,         PLAY_CHAT,
      PLAY_COIN_COLLECT, PLAYER_LEFT,     GAME_OVER,         PLAY_POINT_SCORED, PLAY_FOUL,
      PLAY_STRIKER_DRAG, PLAY_GEM_AQUIRED};
  return kNames;
}

AudioManager::AudioManager(AudioManagerDef def) : def_(std::move(def)) {
  assert(def_.audio != nullptr && def_.prefs != nullptr);
  sounds = std::move(def_.sounds);
  // A list handed in by the definition replaces the built-in names entirely, moreNames included.
  if (sounds.empty()) {
    auto add = [this](const std::string& name) {
      // A clip that does not load gets no entry, so playing its name later finds nothing and stays
      // silent.
      if (auto clip = def_.audio->LoadClip(name)) sounds.push_back({name, std::move(clip)});
    };
    for (const std::string& name : EffectNames()) add(name);
    for (const std::string& name : def_.moreNames) add(name);
  }
}

void AudioManager::Awake() { ClaimInstance(this, instance); }

void AudioManager::Start() {
  for (SoundCarrom& s : sounds) {
    s.source = std::make_unique<engine::AudioSource>(*def_.audio);
    s.source->SetClip(s.clip);
    s.source->SetVolume(s.volume);
    s.source->SetLoop(s.loop);
    s.source->SetPitch(s.pitch);
  }
}

void AudioManager::OnDestroy() { ReleaseInstance(this, instance); }

void AudioManager::PlaySound(const std::string& name) {
  if (def_.prefs->GetInt(prefkey::kAudio, 1) != 1) return;
  for (SoundCarrom& s : sounds) {
    if (s.name == name && s.source) {
      s.source->Play();
      return;
    }
  }
}

void AudioManager::StopSound(const std::string& name) {
  for (SoundCarrom& s : sounds) {
    // Entries that are not playing are skipped, so with a repeated name the search goes on to one
    // that is.
    if (s.name == name && s.source && s.source->IsPlaying()) {
      s.source->Stop();
      return;
    }
  }
}

}  // namespace core
