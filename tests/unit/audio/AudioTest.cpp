// Sound: sources on the recording backend, clip files and lengths, pitch resampling, and the
// mixer backend on SDL's dummy audio device.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include "Resample.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/MixerAudioBackend.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/log/DebugLog.h"
#include "testsupport/TempDir.h"

namespace fs = std::filesystem;
using engine::AudioEvent;
using engine::AudioSource;
using engine::RecordingAudioBackend;

namespace {

using testsupport::TempDir;

// A mono 16-bit PCM tone of the given length.
void WriteWav(const fs::path& file, double seconds, int rate = 22050) {
  // Half a second at 22050 Hz gives 11025 frames.
  const auto frames = static_cast<std::uint32_t>(seconds * rate);
  std::ofstream out(file, std::ios::binary);
  // Values go out in the machine's own byte order, which is what WAV expects on a little-endian
  // host.
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes, so it is the remaining 36 header bytes plus
  // two bytes per frame.
  u32(36 + frames * 2);
  out.write("WAVEfmt ", 8);
  u32(16);
  // Format 1 is uncompressed PCM; the 1 after it is the channel count.
  u16(1);
  u16(1);
  u32(static_cast<std::uint32_t>(rate));
  // Bytes per second: one channel of two-byte samples.
  u32(static_cast<std::uint32_t>(rate) * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(frames * 2);
  // The value goes through a signed 16-bit type first, because converting a negative double
  // straight to an unsigned type is undefined.
  for (std::uint32_t i = 0; i < frames; ++i) u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(i * 0.05))));
}

TEST(AudioSource, PlaysStopsAndRestartsItsClipWithItsSettings) {
  RecordingAudioBackend backend;
  AudioSource source(backend);
  source.Play();  // no clip: silent, nothing recorded
  EXPECT_TRUE(backend.Events().empty());
  EXPECT_FALSE(source.IsPlaying());

  source.SetClip(backend.LoadClip("tick"));
  source.SetVolume(1.7f);
  source.SetLoop(true);
  source.SetPitch(1.25f);
  source.Play();
  EXPECT_TRUE(source.IsPlaying());
  source.Play();  // from the start again: the running voice is stopped first
  source.Stop();
  EXPECT_FALSE(source.IsPlaying());
  source.Stop();  // already silent: nothing more

  // Play, Stop, Play, Stop. The second Play adds the Stop before itself, while the Play without a
  // clip and the last Stop leave no trace.
  ASSERT_EQ(backend.Events().size(), 4u);
  const AudioEvent& play = backend.Events()[0];
  EXPECT_EQ(play.kind, AudioEvent::Kind::Play);
  EXPECT_EQ(play.clip, "tick");
  EXPECT_EQ(play.volume, 1.0f);  // clamped
  EXPECT_TRUE(play.loop);
  EXPECT_EQ(play.pitch, 1.25f);
  EXPECT_EQ(backend.Played(), (std::vector<std::string>{"tick", "tick"}));
  EXPECT_EQ(backend.Stopped(), (std::vector<std::string>{"tick", "tick"}));

  {
    AudioSource music(backend);
    music.SetClip(backend.LoadClip("bg"));
    music.Play();
    EXPECT_EQ(backend.Playing(), std::vector<std::string>{"bg"});
  }
  EXPECT_TRUE(backend.Playing().empty());  // a destroyed source falls silent
}

TEST(RecordingBackend, LoadsOnlyExistingSoundsAndEndsVoicesByTheirLength) {
  TempDir dir;
  WriteWav(dir.path() / "click.wav", 0.5);
  fs::create_directories(dir.path() / "carrom");
  WriteWav(dir.path() / "carrom" / "hit.wav", 0.25);
  EXPECT_NEAR(engine::WavSeconds(dir.path() / "click.wav"), 0.5f, 1e-3);
  EXPECT_EQ(engine::WavSeconds(dir.path() / "missing.wav"), 0.0f);

  // The test moves this clock by hand. The backend's callback reads it by reference, so it is
  // declared first and outlives the backend.
  double now = 0;
  RecordingAudioBackend backend(dir.path(), [&] { return now; });
  // "carrom/../click" would lead to a file that exists, so it is refused for the form of its name
  // and not for want of a file.
  for (const char* bad : {"missing", "../click", "/etc/passwd", "carrom/../click", "", "a b"}) {
    EXPECT_EQ(backend.LoadClip(bad), nullptr) << bad;
  }
  auto click = backend.LoadClip("click");
  ASSERT_NE(click, nullptr);
  EXPECT_EQ(backend.LoadClip("click"), click);  // cached
  ASSERT_NE(backend.LoadClip("carrom/hit"), nullptr);

  // Three voices share one clip, which shows that pitch and looping belong to the source.
  AudioSource once(backend), fast(backend), looped(backend);
  once.SetClip(click);
  fast.SetClip(click);
  fast.SetPitch(2.0f);
  looped.SetClip(click);
  looped.SetLoop(true);
  once.Play();
  fast.Play();
  looped.Play();
  now = 0.3;
  EXPECT_TRUE(once.IsPlaying());
  EXPECT_FALSE(fast.IsPlaying());  // twice the speed: over after 0.25 s
  // Past the clip's 0.5 s, so the plain voice is over and only the looped one goes on.
  now = 0.6;
  EXPECT_FALSE(once.IsPlaying());
  EXPECT_TRUE(looped.IsPlaying());
}

TEST(Resample, PitchChangesLengthAndInterpolates) {
  // Four interleaved frames: the left channel runs 0, 10, 20, 30 and the right one is 100 higher.
  const std::int16_t stereo[] = {0, 100, 10, 110, 20, 120, 30, 130};
  auto fast = engine::detail::ResampleS16(stereo, 4, 2, 2.0f);
  // At double pitch every second frame is kept, here frames 0 and 2.
  EXPECT_EQ(fast, (std::vector<std::int16_t>{0, 100, 20, 120}));
  auto slow = engine::detail::ResampleS16(stereo, 4, 2, 0.5f);
  // Half pitch doubles the four frames to eight, with two samples each.
  ASSERT_EQ(slow.size(), 16u);
  EXPECT_EQ(slow[2], 5);  // halfway between frames 0 and 1
  EXPECT_EQ(slow[3], 105);
  // Dividing the length by a pitch of 0 gives no usable size, so the result is empty.
  EXPECT_TRUE(engine::detail::ResampleS16(stereo, 4, 2, 0.0f).empty());
}

TEST(MixerBackend, PlaysOnTheDummyDevice) {
  // Set before the backend is built, as SDL reads the driver name when it opens audio.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  TempDir dir;
  WriteWav(dir.path() / "blip.wav", 0.05);
  WriteWav(dir.path() / "music.wav", 5.0);
  engine::MixerAudioBackend backend(dir.path());
  if (!backend.Ready()) GTEST_SKIP() << backend.Problem();

  EXPECT_EQ(backend.LoadClip("nothing"), nullptr);
  auto music = backend.LoadClip("music");
  ASSERT_NE(music, nullptr);
  EXPECT_NEAR(music->Seconds(), 5.0f, 0.01f);

  AudioSource bg(backend), blip(backend), pitched(backend);
  bg.SetClip(music);
  bg.SetVolume(0.5f);
  bg.Play();
  EXPECT_TRUE(bg.IsPlaying());
  bg.Stop();
  EXPECT_FALSE(bg.IsPlaying());

  blip.SetClip(backend.LoadClip("blip"));
  blip.Play();
  pitched.SetClip(music);
  // Five seconds at double speed last about 2.5 s, far longer than the 0.05 s blip waited for
  // below, so this voice should still be running at the end.
  pitched.SetPitch(2.0f);
  pitched.Play();
  EXPECT_TRUE(pitched.IsPlaying());
  // The device plays in real time, so the loop polls, and the deadline keeps a voice that never
  // ends from hanging the test.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (blip.IsPlaying() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(blip.IsPlaying());  // a short clip ends by itself
  EXPECT_TRUE(pitched.IsPlaying());
}

TEST(OpenAudioBackend, HeadlessRunsAreSilent) {
  // The first argument asks for a headless run, which gets the recording backend without trying a
  // device.
  auto backend = engine::OpenAudioBackend(true, {});
  EXPECT_NE(dynamic_cast<RecordingAudioBackend*>(backend.get()), nullptr);
}

TEST(OpenAudioBackend, NoSoundDeviceSaysSoOnceAndNothingMore) {
  // A sound card that is not there, asked for through the system's own sound library.
  setenv("SDL_AUDIODRIVER", "alsa", 1);
  setenv("AUDIODEV", "hw:97,0", 1);
  TempDir dir;
  // Standard error is redirected at descriptor level, because a system library writes there
  // directly and would bypass the engine's log.
  const fs::path caught = dir.path() / "stderr.txt";
  // Pushes out text buffered earlier, so it does not land in the captured file.
  std::fflush(stderr);
  const int saved = ::dup(STDERR_FILENO);
  const int file = ::open(caught.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(saved, 0);
  ASSERT_GE(file, 0);
  ::dup2(file, STDERR_FILENO);
  ::close(file);
  // Lines logged by earlier tests stay out of the count.
  const std::uint64_t mark = engine::Log().NextNumber();
  auto backend = engine::OpenAudioBackend(false, dir.path());
  // Flushed while the descriptor still points at the file; later the text would go to the real
  // terminal.
  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  unsetenv("AUDIODEV");
  // Puts the process back on the dummy driver for whatever test runs next.
  setenv("SDL_AUDIODRIVER", "dummy", 1);

  // Without a device the caller still gets a working backend, the recording one, and not a null
  // pointer.
  EXPECT_NE(dynamic_cast<RecordingAudioBackend*>(backend.get()), nullptr);
  std::vector<std::string> said;
  for (const auto& line : engine::Log().Lines(mark)) said.push_back(line.text);
  ASSERT_EQ(said.size(), 1u);
  // Searching backwards from position 0 can only match at the start, so this tests for the prefix.
  EXPECT_EQ(said[0].rfind("sound off: ", 0), 0u) << said[0];
  EXPECT_GT(said[0].size(), std::string("sound off: ").size()) << "the reason is missing";
  // The terminal got that line and not one more.
  std::ifstream in(caught);
  std::vector<std::string> terminal;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) terminal.push_back(line);
  // Blank lines are dropped first. Anything the sound library printed itself would appear as an
  // extra line, and the message then lists all that was caught.
  ASSERT_EQ(terminal.size(), 1u) << [&] {
    std::string all;
    for (const auto& l : terminal) all += l + "\n";
    return all;
  }();
  // Looked for anywhere in the line, so the terminal may put something in front of the text.
  EXPECT_NE(terminal[0].find("sound off: "), std::string::npos) << terminal[0];
}

}  // namespace
