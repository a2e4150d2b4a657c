// A silent backend: records every play and stop, for headless runs and tests.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

struct AudioEvent {
  enum class Kind { Play, Stop };
  Kind kind = Kind::Play;
  std::string clip;
  float volume = 1.0f;  // Play only
  bool loop = false;    // Play only
  float pitch = 1.0f;   // Play only
};

class RecordingAudioBackend final : public AudioBackend {
 public:
  // With a folder only sounds that exist there load; without one every name loads.
  // A voice ends by itself when clock (seconds) passes its clip's length; without a
  // clock voices play until stopped.
  explicit RecordingAudioBackend(std::filesystem::path folder = {}, std::function<double()> clock = {});

  AudioClipRef LoadClip(std::string_view name) override;
  VoiceId Play(const AudioClipRef& clip, float volume, bool loop, float pitch) override;
  void Stop(VoiceId voice) override;
  bool IsPlaying(VoiceId voice) const override;
  void SetVolume(VoiceId voice, float volume) override;

  // No side effects.
  const std::vector<AudioEvent>& Events() const { return events_; }
  // No side effects; clip names of the Play events, in order.
  std::vector<std::string> Played() const;
  // No side effects; clip names of the Stop events, in order.
  std::vector<std::string> Stopped() const;
  // No side effects; names of the clips playing now.
  std::vector<std::string> Playing() const;
  void ClearEvents() { events_.clear(); }

 private:
  struct Voice {
    AudioClipRef clip;
    double startedAt = 0;
    bool loop = false;
    float pitch = 1.0f;
  };
  bool Running(const Voice& voice) const;

  std::filesystem::path folder_;
  std::function<double()> clock_;
  std::map<std::string, AudioClipRef, std::less<>> clips_;
  std::map<VoiceId, Voice> voices_;
  std::vector<AudioEvent> events_;
  VoiceId next_ = 1;
};

}  // namespace engine
