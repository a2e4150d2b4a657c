// Sound through SDL2_mixer: the audio device, a channel per voice, pitch by resampling.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

class MixerAudioBackend final : public AudioBackend {
 public:
  // Opens the audio device; check Ready(). Sounds load from folder.
  explicit MixerAudioBackend(std::filesystem::path folder);
  // Halts every voice, frees the clips and closes the device.
  ~MixerAudioBackend() override;
  MixerAudioBackend(const MixerAudioBackend&) = delete;
  MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

  // No side effects; false when no device could be opened (the reason in Problem()).
  bool Ready() const { return ready_; }
  const std::string& Problem() const { return problem_; }

  AudioClipRef LoadClip(std::string_view name) override;
  VoiceId Play(const AudioClipRef& clip, float volume, bool loop, float pitch) override;
  void Stop(VoiceId voice) override;
  bool IsPlaying(VoiceId voice) const override;
  void SetVolume(VoiceId voice, float volume) override;

 private:
  int ChannelOf(VoiceId voice) const;

  std::filesystem::path folder_;
  bool ready_ = false;
  bool ownsSubsystem_ = false;
  std::string problem_;
  int frequency_ = 0;
  int channels_ = 0;
  std::uint16_t format_ = 0;
  std::map<std::string, AudioClipRef, std::less<>> clips_;
  std::vector<VoiceId> channelVoice_;  // which voice each mixer channel plays
  VoiceId next_ = 1;
};

// Windowed runs get the mixer (or, when no device opens, the silent backend); headless
// runs get the silent backend. Sounds load from folder.
std::unique_ptr<AudioBackend> OpenAudioBackend(bool headless, const std::filesystem::path& folder,
                                               std::function<double()> clock = {});

}  // namespace engine
