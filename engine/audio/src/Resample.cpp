// Linear-interpolation resampler for pitched voices.
#include "Resample.h"

#include <cmath>

namespace engine::detail {

// Changes the speed and tone of interleaved 16-bit samples by stepping through the input at pitch
// frames per output frame and blending the two neighbouring input frames.
std::vector<std::int16_t> ResampleS16(const std::int16_t* samples, std::size_t frames, int channels, float pitch) {
  std::vector<std::int16_t> out;
  if (frames == 0 || channels <= 0 || !(pitch > 0.0f)) return out;
  // 4 frames at pitch 2 give 2, read at 0 and 2; at pitch 0.5 they give 8, the last read at 3.5.
  const auto outFrames = static_cast<std::size_t>(std::floor(static_cast<double>(frames) / pitch));
  out.resize(outFrames * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < outFrames; ++i) {
    const double at = static_cast<double>(i) * pitch;
    const auto a = static_cast<std::size_t>(at);
    // The last frame has no successor and is blended with itself, which avoids reading past the
    // input.
    const std::size_t b = a + 1 < frames ? a + 1 : a;
    const double t = at - static_cast<double>(a);
    for (int c = 0; c < channels; ++c) {
      const double va = samples[a * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
      const double vb = samples[b * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
      out[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
          static_cast<std::int16_t>(std::lround(va + (vb - va) * t));
    }
  }
  return out;
}

}  // namespace engine::detail
