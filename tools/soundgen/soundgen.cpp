// Synthesizes every sound of the game as small 16-bit mono WAV files under the assets folder.
//
//   vantrelo-soundgen OUT_DIR      (the assets folder, or any folder to compare with it)
//
// Everything is made from sines, a few harmonics and seeded noise, so each run writes the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979;

using Samples = std::vector<double>;

Samples Silence(double seconds) { return Samples(static_cast<std::size_t>(seconds * kRate), 0.0); }

// Deterministic white noise in -1..1.
struct Noise {
  std::uint32_t state = 0x9E3779B9u;
  double Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<double>(state) / 2147483647.5 - 1.0;
  }
};

double Midi(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// Adds a decaying tone with a few harmonics at `start` seconds.
void Tone(Samples& out, double start, double freq, double length, double gain, double decay,
          std::initializer_list<double> harmonics = {1.0}, double attack = 0.004) {
  auto first = static_cast<std::size_t>(start * kRate);
  auto n = static_cast<std::size_t>(length * kRate);
  if (out.size() < first + n) out.resize(first + n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    double env = std::min(1.0, t / attack) * std::exp(-t * decay);
    double tail = std::min(1.0, (length - t) / 0.01);  // no click at the end
    double v = 0;
    int h = 1;
    for (double amp : harmonics) v += amp * std::sin(2 * kPi * freq * h++ * t);
    out[first + i] += gain * env * tail * v;
  }
}

// Adds band-limited noise (a one-pole low-pass over white noise) at `start`.
void Hiss(Samples& out, double start, double length, double gain, double decay, double smooth, Noise& rng,
          double attack = 0.002) {
  auto first = static_cast<std::size_t>(start * kRate);
  auto n = static_cast<std::size_t>(length * kRate);
  if (out.size() < first + n) out.resize(first + n, 0.0);
  double low = 0;
  for (std::size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    low += (rng.Next() - low) * smooth;
    double env = std::min(1.0, t / attack) * std::exp(-t * decay) * std::min(1.0, (length - t) / 0.01);
    out[first + i] += gain * env * low;
  }
}

void Normalize(Samples& s, double peak) {
  double m = 0;
  for (double v : s) m = std::max(m, std::fabs(v));
  if (m > 0)
    for (double& v : s) v *= peak / m;
}

void WriteWav(const fs::path& path, const Samples& s) {
  fs::create_directories(path.parent_path());
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { f.put(v & 255).put((v >> 8) & 255).put((v >> 16) & 255).put((v >> 24) & 255); };
  auto u16 = [&](std::uint16_t v) { f.put(v & 255).put((v >> 8) & 255); };
  const auto bytes = static_cast<std::uint32_t>(s.size() * 2);
  f.write("RIFF", 4);
  u32(36 + bytes);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  f.write("data", 4);
  u32(bytes);
  for (double v : s) u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767))));
  if (!f) {
    std::fprintf(stderr, "soundgen: cannot write %s\n", path.string().c_str());
    std::exit(1);
  }
}

// A soft tap for every control.
Samples Click() {
  Samples s = Silence(0.06);
  Noise rng;
  Tone(s, 0, 1800, 0.05, 0.6, 90, {1.0, 0.3});
  Hiss(s, 0, 0.02, 0.4, 200, 0.5, rng);
  Normalize(s, 0.5);
  return s;
}

// Wood on wood: a short knock with a hollow body.
Samples Hit() {
  Samples s = Silence(0.16);
  Noise rng{0x1234567u};
  Tone(s, 0, 720, 0.15, 0.8, 38, {1.0, 0.45, 0.2}, 0.001);
  Tone(s, 0, 1330, 0.1, 0.35, 60, {1.0}, 0.001);
  Hiss(s, 0, 0.03, 0.6, 140, 0.35, rng, 0.0005);
  Normalize(s, 0.8);
  return s;
}

// A piece dropping into the net, then a bright chime.
Samples Pocket() {
  Samples s = Silence(0.55);
  Noise rng{0xBEEFu};
  Tone(s, 0, 260, 0.18, 0.7, 22, {1.0, 0.5}, 0.002);
  Hiss(s, 0, 0.12, 0.35, 30, 0.15, rng);
  Tone(s, 0.12, Midi(84), 0.4, 0.35, 7, {1.0, 0.25, 0.1});
  Tone(s, 0.2, Midi(91), 0.35, 0.3, 8, {1.0, 0.2});
  Normalize(s, 0.75);
  return s;
}

// A reward chime: coins counted into the wallet.
Samples CoinCollect() {
  Samples s = Silence(0.6);
  const int notes[] = {88, 91, 96};
  for (int i = 0; i < 3; ++i) Tone(s, i * 0.08, Midi(notes[i]), 0.35, 0.35, 9, {1.0, 0.3, 0.12});
  Normalize(s, 0.7);
  return s;
}

// Two low, falling buzzes.
Samples Foul() {
  Samples s = Silence(0.6);
  for (int k = 0; k < 2; ++k) {
    double start = k * 0.26, f0 = k ? 180 : 220;
    auto first = static_cast<std::size_t>(start * kRate);
    for (std::size_t i = 0; i < static_cast<std::size_t>(0.24 * kRate); ++i) {
      double t = static_cast<double>(i) / kRate;
      double f = f0 - 60 * t;
      double v = 0;
      for (int h = 1; h <= 7; h += 2) v += std::sin(2 * kPi * f * h * t) / h;  // square-ish
      s[first + i] += 0.5 * v * std::min(1.0, t / 0.01) * std::min(1.0, (0.24 - t) / 0.03);
    }
  }
  Normalize(s, 0.6);
  return s;
}

// "Your turn": a rising two-note bell.
Samples PlayerTurn() {
  Samples s = Silence(0.7);
  Tone(s, 0, Midi(76), 0.5, 0.5, 6, {1.0, 0.4, 0.15, 0.05});
  Tone(s, 0.14, Midi(83), 0.55, 0.5, 5, {1.0, 0.4, 0.15, 0.05});
  Normalize(s, 0.7);
  return s;
}

// The last seconds of a clock.
Samples Tick() {
  Samples s = Silence(0.05);
  Noise rng{77};
  Tone(s, 0, 2600, 0.04, 0.5, 140, {1.0}, 0.0008);
  Hiss(s, 0, 0.01, 0.3, 400, 0.7, rng, 0.0005);
  Normalize(s, 0.55);
  return s;
}

// Fanfare: a major arpeggio and a held chord.
Samples Win() {
  Samples s = Silence(1.6);
  const int arp[] = {72, 76, 79, 84};
  for (int i = 0; i < 4; ++i) Tone(s, i * 0.12, Midi(arp[i]), 0.5, 0.4, 5, {1.0, 0.35, 0.15});
  for (int n : {72, 76, 79, 84}) Tone(s, 0.5, Midi(n), 1.05, 0.25, 2.2, {1.0, 0.3, 0.1}, 0.02);
  Normalize(s, 0.75);
  return s;
}

// A gentle falling minor line.
Samples Lost() {
  Samples s = Silence(1.4);
  const int line[] = {72, 70, 67, 63};
  for (int i = 0; i < 4; ++i) Tone(s, i * 0.22, Midi(line[i]), 0.6, 0.4, 3.5, {1.0, 0.2}, 0.02);
  Normalize(s, 0.65);
  return s;
}

// The striker sliding along its base line: a soft swish.
Samples StrikerDrag() {
  Samples s = Silence(0.25);
  Noise rng{4242};
  auto n = s.size();
  double low = 0, band = 0;
  for (std::size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    low += (rng.Next() - low) * 0.3;
    band += (low - band) * 0.08;
    double env = std::sin(kPi * t / 0.25);
    s[i] = (low - band) * env;
  }
  Normalize(s, 0.35);
  return s;
}

// Lobby music: a calm 8-bar loop on a pentatonic scale with bass and a soft pad; the loop
// point falls on a bar line and every note ends inside the loop, so it repeats seamlessly.
Samples Music() {
  const double beat = 0.4;  // 150 bpm eighths feel
  const int bars = 8, beatsPerBar = 4;
  const double length = bars * beatsPerBar * beat;
  Samples s = Silence(length);
  const int scale[] = {60, 62, 64, 67, 69, 72, 74, 76};
  const int melody[] = {4, 3, 2, 3, 4, 4, 5, -1, 3, 2, 1, 2, 3, -1, 2, -1, 4, 5, 6, 5, 4, 3, 2, -1,
                        3, 2, 1, 0, 1, 2, 0, -1};
  for (int i = 0; i < bars * beatsPerBar; ++i)
    if (melody[i] >= 0) Tone(s, i * beat, Midi(scale[melody[i]]), beat * 0.95, 0.22, 4, {1.0, 0.3, 0.08}, 0.01);
  const int roots[] = {48, 45, 41, 43, 48, 45, 41, 43};
  for (int b = 0; b < bars; ++b) {
    for (int k = 0; k < beatsPerBar; ++k)
      Tone(s, (b * beatsPerBar + k) * beat, Midi(roots[b] - (k % 2 ? 0 : 12) + 12), beat * 0.9, 0.18, 5, {1.0, 0.5}, 0.005);
    for (int iv : {0, 4, 7})
      Tone(s, b * beatsPerBar * beat, Midi(roots[b] + 12 + iv + (iv == 4 && (b % 4 == 1 || b % 4 == 2) ? -1 : 0)),
           beatsPerBar * beat * 0.98, 0.06, 0.6, {1.0, 0.1}, 0.15);
  }
  s.resize(static_cast<std::size_t>(length * kRate));
  Normalize(s, 0.5);
  return s;
}


// Notes one after another, each a decaying bell; `notes` are MIDI numbers.
Samples Notes(std::initializer_list<int> notes, double spacing, double length, double decay, double peak) {
  Samples s = Silence(spacing * static_cast<double>(notes.size() - 1) + length);
  double at = 0;
  for (int n : notes) {
    Tone(s, at, Midi(n), length, 0.4, decay, {1.0, 0.3, 0.1});
    at += spacing;
  }
  Normalize(s, peak);
  return s;
}

// A tone gliding from f0 to f1 Hz, with odd harmonics for a reedier voice when `buzz`.
Samples Glide(double f0, double f1, double length, double peak, bool buzz) {
  Samples s = Silence(length);
  double phase = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    phase += 2 * kPi * (f0 + (f1 - f0) * t / length) / kRate;
    double v = std::sin(phase);
    if (buzz)
      for (int h = 3; h <= 7; h += 2) v += std::sin(h * phase) / h;
    s[i] = v * std::min(1.0, t / 0.005) * std::min(1.0, (length - t) / 0.03);
  }
  Normalize(s, peak);
  return s;
}

// Paper or felt brushed over the table: band-passed noise under a rounded envelope.
Samples Swish(double length, std::uint32_t seed, double peak) {
  Samples s = Silence(length);
  Noise rng{seed};
  double low = 0, band = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    low += (rng.Next() - low) * 0.45;
    band += (low - band) * 0.12;
    s[i] = (low - band) * std::pow(std::sin(kPi * t / length), 2);
  }
  Normalize(s, peak);
  return s;
}

// Two pieces meeting: a short, bright knock; `freq` sets the size of the piece.
Samples Knock(double freq, double length, double peak, std::uint32_t seed) {
  Samples s = Silence(length);
  Noise rng{seed};
  Tone(s, 0, freq, length - 0.005, 0.8, 55, {1.0, 0.35, 0.12}, 0.0008);
  Tone(s, 0, freq * 1.87, length * 0.6, 0.3, 90, {1.0}, 0.0008);
  Hiss(s, 0, 0.015, 0.5, 250, 0.6, rng, 0.0003);
  Normalize(s, peak);
  return s;
}

// A piece against the cushion: a dull, low thud.
Samples Cushion() {
  Samples s = Silence(0.2);
  Noise rng{0xC0FFEEu};
  Tone(s, 0, 150, 0.19, 0.8, 28, {1.0, 0.4}, 0.001);
  Tone(s, 0, 95, 0.19, 0.5, 22, {1.0}, 0.001);
  Hiss(s, 0, 0.04, 0.5, 90, 0.12, rng, 0.0005);
  Normalize(s, 0.7);
  return s;
}

// Dice shaken and thrown: a burst of small knocks slowing down.
Samples Dice() {
  Samples s = Silence(0.7);
  Noise rng{0xD1CEu};
  double at = 0, gap = 0.035;
  for (int k = 0; k < 12; ++k) {
    Tone(s, at, 900 + 350 * std::fabs(rng.Next()), 0.05, 0.6 - k * 0.03, 90, {1.0, 0.3}, 0.0005);
    Hiss(s, at, 0.01, 0.3, 300, 0.6, rng, 0.0003);
    at += gap;
    gap *= 1.12;
  }
  Normalize(s, 0.6);
  return s;
}

// Chips stacked on the table: quick ceramic clicks.
Samples Chips() {
  Samples s = Silence(0.35);
  Noise rng{0xC41Bu};
  for (int k = 0; k < 3; ++k) {
    Tone(s, k * 0.07, 3100 - k * 150, 0.08, 0.5, 70, {1.0, 0.4}, 0.0005);
    Hiss(s, k * 0.07, 0.012, 0.35, 300, 0.7, rng, 0.0003);
  }
  Normalize(s, 0.55);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vantrelo-soundgen OUT_DIR\n");
    return 2;
  }
  const fs::path dir = fs::path(argv[1]) / "sounds";
  struct Entry {
    const char* name;
    Samples (*make)();
  };
  const Entry entries[] = {
      {"click", Click},     {"hit", Hit},         {"pocket", Pocket}, {"coin_collect", CoinCollect},
      {"foul", Foul},       {"player_turn", PlayerTurn}, {"tick", Tick}, {"win", Win},
      {"lost", Lost},       {"gameover", Lost},   {"striker_drag", StrikerDrag}, {"background", Music},
      // The carrom board's contacts.
      {"puck_hit", [] { return Knock(1500, 0.09, 0.7, 11); }},
      {"striker_hit", [] { return Knock(980, 0.13, 0.8, 12); }},
      {"board_hit", Cushion},
      // The rest of the carrom screen's named effects.
      {"point_scored", [] { return Notes({84, 88}, 0.09, 0.35, 9, 0.65); }},
      {"place_card", [] { return Knock(420, 0.12, 0.55, 13); }},
      {"add_cards", [] { return Swish(0.3, 21, 0.4); }},
      {"player_joined", [] { return Notes({79, 83, 86}, 0.1, 0.4, 7, 0.6); }},
      {"player_left", [] { return Notes({81, 74}, 0.16, 0.45, 6, 0.55); }},
      {"chat", [] { return Glide(600, 1400, 0.12, 0.45, false); }},
      {"gem_aquired", [] { return Notes({91, 95, 98, 103}, 0.06, 0.3, 10, 0.55); }},
      // The board games, timers and card tables of the sound player.
      {"roll_dice", Dice},
      {"time_out", [] { return Glide(330, 160, 0.5, 0.55, true); }},
      {"token_home", [] { return Notes({72, 79, 84, 88}, 0.08, 0.4, 7, 0.65); }},
      {"token_move", [] { return Knock(1250, 0.07, 0.55, 14); }},
      {"token_kill", [] { return Glide(700, 180, 0.35, 0.55, true); }},
      {"three_bet", Chips},
      {"casino_win", [] { return Notes({76, 79, 84, 88}, 0.1, 0.6, 4, 0.7); }},
      {"casino_turn", [] { return Notes({81, 86}, 0.12, 0.45, 6, 0.6); }},
      {"casino_card_move", [] { return Swish(0.18, 22, 0.4); }},
      {"casino_card_swipe", [] { return Swish(0.3, 23, 0.45); }},
      {"quiz_next", [] { return Glide(900, 1200, 0.08, 0.45, false); }},
      {"quiz_correct", [] { return Notes({84, 91}, 0.1, 0.4, 8, 0.6); }},
      {"quiz_wrong", [] { return Glide(220, 170, 0.4, 0.55, true); }},
  };
  for (const auto& e : entries) WriteWav(dir / (std::string(e.name) + ".wav"), e.make());
  std::printf("soundgen: %zu sounds written under %s\n", std::size(entries), dir.string().c_str());
  return 0;
}
