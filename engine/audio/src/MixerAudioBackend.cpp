// MixerAudioBackend: SDL2_mixer chunks per clip (and per pitch), one mixer channel per voice.
#include "engine/audio/MixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "Resample.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/log/DebugLog.h"

namespace engine {
namespace {

// Plays clips through SDL2_mixer. The constructor opens the device, LoadClip decodes a file into a
// cached MixerClip, and Play asks that clip for samples at the wanted pitch, starts them on a free
// mixer channel and records a new voice id for it. Stop, IsPlaying and SetVolume translate the id
// back to a channel through channelVoice_. The cached clips must release their samples before the
// device closes. OpenAudioBackend falls back to the silent backend when no device opens.
constexpr int kChannels = 32;

// A clip with its decoded samples; pitched copies are made on first use.
class MixerClip final : public AudioClip {
 public:
  MixerClip(std::string name, std::filesystem::path file, float seconds, Mix_Chunk* chunk)
      : AudioClip(std::move(name), std::move(file), seconds), chunk_(chunk) {}
  ~MixerClip() override { Release(); }

  // Pitch is rounded to whole percent to key the copies: 1.254 becomes 125 and shares the copy
  // made for 1.25, while 1.004 becomes 100 and uses the original.
  Mix_Chunk* At(float pitch, std::uint16_t format, int channels) const {
    if (!chunk_) return nullptr;
    const int key = static_cast<int>(std::lround(pitch * 100.0f));
    // Resampling handles signed 16-bit samples only, so with another device format the clip plays
    // unpitched.
    if (key == 100 || format != AUDIO_S16SYS) return chunk_;
    auto it = pitched_.find(key);
    if (it != pitched_.end()) return it->second.chunk;
    Pitched p;
    // alen counts bytes: in stereo a frame takes 4, so 176400 bytes are 44100 frames.
    const std::size_t frames = chunk_->alen / (sizeof(std::int16_t) * static_cast<std::size_t>(channels));
    p.samples = detail::ResampleS16(reinterpret_cast<const std::int16_t*>(chunk_->abuf), frames, channels,
                                    static_cast<float>(key) / 100.0f);
    if (p.samples.empty()) return chunk_;
    p.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(p.samples.data()),
                                static_cast<Uint32>(p.samples.size() * sizeof(std::int16_t)));
    if (!p.chunk) return chunk_;
    // Moving the vector keeps its buffer in place, so the chunk's pointer into it stays valid.
    return pitched_.emplace(key, std::move(p)).first->second.chunk;
  }

  // Frees the samples while the device is still open; the clip object may live on, silent.
  void Release() const {
    for (auto& [key, p] : pitched_) Mix_FreeChunk(p.chunk);
    pitched_.clear();
    if (chunk_) Mix_FreeChunk(chunk_);
    // Makes At return null from now on and leaves the destructor's own Release nothing to free.
    chunk_ = nullptr;
  }

 private:
  struct Pitched {
    std::vector<std::int16_t> samples;  // owned here; the chunk only points at them
    Mix_Chunk* chunk = nullptr;
  };
  mutable Mix_Chunk* chunk_;
  mutable std::map<int, Pitched> pitched_;
};

// The sound libraries under the mixer write their own complaints straight to the terminal
// while they look for a device; without one that is a screenful. What went wrong comes back
// through the mixer's error text, which the caller reports once.
class QuietTerminal {
 public:
  // Redirects descriptor 2 for the whole process, and only when the old one could be saved for
  // restoring.
  QuietTerminal() {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietTerminal() {
    std::fflush(stderr);
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietTerminal(const QuietTerminal&) = delete;
  QuietTerminal& operator=(const QuietTerminal&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

MixerAudioBackend::MixerAudioBackend(std::filesystem::path folder) : folder_(std::move(folder)) {
  const QuietTerminal quiet;
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      problem_ = std::string("no audio subsystem: ") + SDL_GetError();
      return;
    }
    // Set only when audio was not already running, so the destructor does not shut down a
    // subsystem started elsewhere.
    ownsSubsystem_ = true;
  }
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    problem_ = std::string("no audio device: ") + Mix_GetError();
    // Let go of the subsystem while the terminal is still quiet.
    if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ownsSubsystem_ = false;
    return;
  }
  // The device may open with other settings than asked for; LoadClip and At calculate with the
  // real ones.
  Mix_QuerySpec(&frequency_, &format_, &channels_);
  Mix_AllocateChannels(kChannels);
  channelVoice_.assign(kChannels, 0);
  ready_ = true;
}

MixerAudioBackend::~MixerAudioBackend() {
  if (ready_) {
    Mix_HaltChannel(-1);
    // Other holders may still share these clips, so the samples are freed explicitly rather than
    // with the last reference.
    for (auto& [name, clip] : clips_) static_cast<const MixerClip&>(*clip).Release();
    clips_.clear();
    Mix_CloseAudio();
  }
  if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

AudioClipRef MixerAudioBackend::LoadClip(std::string_view name) {
  if (auto it = clips_.find(name); it != clips_.end()) return it->second;
  if (!ready_) return nullptr;
  std::filesystem::path file = FindClipFile(folder_, name);
  if (file.empty()) return nullptr;
  Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
  if (!chunk) {
    Log().Line("sound ", std::string(name), " cannot be loaded: ", Mix_GetError());
    return nullptr;
  }
  // Mix_LoadWAV has converted the samples to the device format, so 44100 Hz, 2 channels and 16
  // bits make 176400 bytes per second.
  const double bytesPerSecond =
      static_cast<double>(frequency_) * channels_ * (SDL_AUDIO_BITSIZE(format_) / 8);
  const auto seconds = static_cast<float>(bytesPerSecond > 0 ? chunk->alen / bytesPerSecond : 0.0);
  auto clip = std::make_shared<MixerClip>(std::string(name), std::move(file), seconds, chunk);
  clips_.emplace(std::string(name), clip);
  return clip;
}

VoiceId MixerAudioBackend::Play(const AudioClipRef& clip, float volume, bool loop, float pitch) {
  if (!ready_ || !clip) return 0;
  const auto* mixerClip = dynamic_cast<const MixerClip*>(clip.get());
  if (!mixerClip) return 0;  // a clip of another backend
  Mix_Chunk* chunk = mixerClip->At(pitch, format_, channels_);
  if (!chunk) return 0;
  // Takes the first free channel; -1 comes back when all are busy.
  const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  if (channel < 0 || channel >= static_cast<int>(channelVoice_.size())) return 0;
  // A channel keeps the volume of its previous voice, so it is set for each play; 0.5 becomes 64
  // of 128.
  Mix_Volume(channel, static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)));
  const VoiceId voice = next_++;
  channelVoice_[static_cast<std::size_t>(channel)] = voice;
  return voice;
}

// Ids are not reused, so once a channel has gone to a newer voice the older id finds nothing and
// cannot stop or change it.
int MixerAudioBackend::ChannelOf(VoiceId voice) const {
  if (voice == 0) return -1;
  for (std::size_t c = 0; c < channelVoice_.size(); ++c) {
    if (channelVoice_[c] == voice) return static_cast<int>(c);
  }
  return -1;
}

void MixerAudioBackend::Stop(VoiceId voice) {
  const int channel = ChannelOf(voice);
  if (channel < 0) return;
  Mix_HaltChannel(channel);
  channelVoice_[static_cast<std::size_t>(channel)] = 0;
}

bool MixerAudioBackend::IsPlaying(VoiceId voice) const {
  const int channel = ChannelOf(voice);
  return channel >= 0 && Mix_Playing(channel) != 0;
}

void MixerAudioBackend::SetVolume(VoiceId voice, float volume) {
  const int channel = ChannelOf(voice);
  if (channel >= 0) Mix_Volume(channel, static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)));
}

std::unique_ptr<AudioBackend> OpenAudioBackend(bool headless, const std::filesystem::path& folder,
                                               std::function<double()> clock) {
  if (!headless) {
    auto mixer = std::make_unique<MixerAudioBackend>(folder);
    if (mixer->Ready()) return mixer;
    Log().Line("sound off: ", mixer->Problem());
  }
  return std::make_unique<RecordingAudioBackend>(folder, std::move(clock));
}

}  // namespace engine
