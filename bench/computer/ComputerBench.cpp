// The service's computer player by difficulty: how many of its shots pocket a piece it may take,
// over a few hundred scattered boards played out on the headless board. The same boards for each
// difficulty and for the plan without spread; "pocketed" is the share of shots (0 to 1), "shots" how many were taken.
#include <benchmark/benchmark.h>

#include <random>

#include "autoplay/ShotTrial.h"
#include "autoplay/TurnPlayer.h"
#include "carrom/CarromLayout.h"

namespace {

constexpr int kShots = 300;

void BM_ComputerPocketing(benchmark::State& state) {
  carrom::CarromLayout layout;
  carrom::LoadCarromLayout(carrom::DefaultCarromLayoutPath(), layout);
  // Beyond the three difficulties, the plan played without any spread: what the aim itself misses.
  const autoplay::Strength strength =
      state.range(0) <= 2 ? autoplay::StrengthFor(static_cast<int>(state.range(0))) : autoplay::Strength{};
  int pocketed = 0, shots = 0;
  for (auto _ : state) {
    std::mt19937_64 boards(2026), aims(7);
    for (int k = 0; k < kShots; ++k) {
      // From a full board down to a few pieces, either colour to play.
      const int pieces = 3 + k % 17;
      const auto board = autoplay::ScatteredBoard(pieces, k % 2 ? carrom::Color::BLACK : carrom::Color::WHITE, layout, boards);
      pocketed += autoplay::PocketsOwnPiece(board, layout, strength, aims);
      ++shots;
    }
  }
  state.counters["pocketed"] = shots > 0 ? static_cast<double>(pocketed) / shots : 0.0;
  state.counters["shots"] = shots;
  static const char* const kNames[] = {"Easy", "Medium", "Hard", "the plan itself"};
  state.SetLabel(kNames[state.range(0)]);
}
BENCHMARK(BM_ComputerPocketing)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
