// Where sound goes: a mixer for windowed runs, a silent recorder for headless runs and tests.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/audio/AudioClip.h"

namespace engine {

// One playing of a clip; 0 is "none".
using VoiceId = std::uint64_t;

// Main thread only.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  // Loads (once, then from a cache) the clip of that name; nullptr when no such sound exists.
  virtual AudioClipRef LoadClip(std::string_view name) = 0;
  // Starts the clip from its beginning; 0 when it cannot play (no free channel, no device).
  virtual VoiceId Play(const AudioClipRef& clip, float volume, bool loop, float pitch) = 0;
  // Stops that voice; a finished or unknown voice is ignored.
  virtual void Stop(VoiceId voice) = 0;
  // No side effects; false once the voice ended or was stopped.
  virtual bool IsPlaying(VoiceId voice) const = 0;
  // Changes the loudness (0..1) of a playing voice.
  virtual void SetVolume(VoiceId voice, float volume) = 0;
};

}  // namespace engine
