// A sound source: one clip with its volume, loop flag and pitch, played and stopped on demand.
#pragma once

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"

namespace engine {

// Plays one voice at a time: Play restarts the clip. The backend must outlive the source.
// Main thread only.
class AudioSource {
 public:
  explicit AudioSource(AudioBackend& backend) : backend_(&backend) {}
  // Stops its voice.
  ~AudioSource();
  AudioSource(const AudioSource&) = delete;
  AudioSource& operator=(const AudioSource&) = delete;

  // Takes effect at the next Play; a playing voice goes on.
  void SetClip(AudioClipRef clip) { clip_ = std::move(clip); }
  const AudioClipRef& Clip() const { return clip_; }

  // Stops its voice and plays the clip from the start; nothing without a clip.
  void Play();
  // Stops its voice; nothing when silent.
  void Stop();
  // No side effects.
  bool IsPlaying() const;

  // Clamped to 0..1; also applied to the playing voice.
  void SetVolume(float volume);
  float Volume() const { return volume_; }
  // Takes effect at the next Play.
  void SetLoop(bool loop) { loop_ = loop; }
  bool Loop() const { return loop_; }
  // Speed and tone together (1 is as recorded), clamped to 0.1..3; takes effect at the next Play.
  void SetPitch(float pitch);
  float Pitch() const { return pitch_; }

 private:
  AudioBackend* backend_;
  AudioClipRef clip_;
  VoiceId voice_ = 0;
  float volume_ = 1.0f;
  bool loop_ = false;
  float pitch_ = 1.0f;
};

}  // namespace engine
