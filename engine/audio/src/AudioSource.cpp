// AudioSource: one voice at a time on its backend.
#include "engine/audio/AudioSource.h"

#include <algorithm>

namespace engine {

// Plays a clip as a single backend voice, whose id is kept in voice_ so that later calls can stop,
// query or adjust it; 0 means none.
AudioSource::~AudioSource() { Stop(); }

void AudioSource::Play() {
  // Comes before the clip test, so Play without a clip still silences the source.
  Stop();
  if (!clip_) return;
  voice_ = backend_->Play(clip_, volume_, loop_, pitch_);
}

void AudioSource::Stop() {
  if (voice_ == 0) return;
  backend_->Stop(voice_);
  voice_ = 0;
}

bool AudioSource::IsPlaying() const { return voice_ != 0 && backend_->IsPlaying(voice_); }

void AudioSource::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  if (voice_ != 0) backend_->SetVolume(voice_, volume_);
}

void AudioSource::SetPitch(float pitch) { pitch_ = std::clamp(pitch, 0.1f, 3.0f); }

}  // namespace engine
