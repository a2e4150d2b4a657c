// RecordingAudioBackend: clips without samples, voices that are entries in a table.
#include "engine/audio/RecordingAudioBackend.h"

namespace engine {

// Stands in for real sound by keeping a list of play and stop events and a table of voices.
// LoadClip makes clips that carry only name, path and length; Play logs an event and enters a
// voice, and Stop logs another and removes it. Whether a voice still runs is worked out on demand
// from the clock, not stored.
RecordingAudioBackend::RecordingAudioBackend(std::filesystem::path folder, std::function<double()> clock)
    : folder_(std::move(folder)), clock_(std::move(clock)) {}

AudioClipRef RecordingAudioBackend::LoadClip(std::string_view name) {
  if (auto it = clips_.find(name); it != clips_.end()) return it->second;
  if (!IsValidClipName(name)) return nullptr;
  AudioClipRef clip;
  if (folder_.empty()) {
    clip = std::make_shared<AudioClip>(std::string(name), std::filesystem::path(), 1.0f);
  } else {
    std::filesystem::path file = FindClipFile(folder_, name);
    if (file.empty()) return nullptr;
    // WavSeconds gives 0 for a file that is not a WAV, such as an .ogg, and the clip then counts
    // as 1 second long.
    float seconds = WavSeconds(file);
    clip = std::make_shared<AudioClip>(std::string(name), file, seconds > 0 ? seconds : 1.0f);
  }
  clips_.emplace(std::string(name), clip);
  return clip;
}

VoiceId RecordingAudioBackend::Play(const AudioClipRef& clip, float volume, bool loop, float pitch) {
  if (!clip) return 0;
  events_.push_back(AudioEvent{AudioEvent::Kind::Play, clip->Name(), volume, loop, pitch});
  const VoiceId id = next_++;
  voices_[id] = Voice{clip, clock_ ? clock_() : 0.0, loop, pitch};
  return id;
}

// A voice that ran out by the clock stays in the table until stopped here, so its Stop is still
// logged.
void RecordingAudioBackend::Stop(VoiceId voice) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  events_.push_back(AudioEvent{AudioEvent::Kind::Stop, it->second.clip->Name()});
  voices_.erase(it);
}

bool RecordingAudioBackend::Running(const Voice& voice) const {
  if (voice.loop || !clock_) return true;
  // Pitch shortens or stretches the time: a 1-second clip at pitch 2 started at 10 runs until just
  // before 10.5.
  return clock_() < voice.startedAt + voice.clip->Seconds() / voice.pitch;
}

bool RecordingAudioBackend::IsPlaying(VoiceId voice) const {
  auto it = voices_.find(voice);
  return it != voices_.end() && Running(it->second);
}

void RecordingAudioBackend::SetVolume(VoiceId, float) {}

std::vector<std::string> RecordingAudioBackend::Played() const {
  std::vector<std::string> out;
  for (const auto& e : events_) {
    if (e.kind == AudioEvent::Kind::Play) out.push_back(e.clip);
  }
  return out;
}

std::vector<std::string> RecordingAudioBackend::Stopped() const {
  std::vector<std::string> out;
  for (const auto& e : events_) {
    if (e.kind == AudioEvent::Kind::Stop) out.push_back(e.clip);
  }
  return out;
}

std::vector<std::string> RecordingAudioBackend::Playing() const {
  std::vector<std::string> out;
  // voices_ is ordered by id, so names come out in the order the voices started.
  for (const auto& [id, voice] : voices_) {
    if (Running(voice)) out.push_back(voice.clip->Name());
  }
  return out;
}

}  // namespace engine
