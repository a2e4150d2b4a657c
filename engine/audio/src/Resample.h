// Pitch by resampling: a higher pitch plays faster and higher, as a turntable would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::detail {

// Pure. Interleaved 16-bit frames read at pitch times the normal rate, linearly interpolated.
std::vector<std::int16_t> ResampleS16(const std::int16_t* samples, std::size_t frames, int channels, float pitch);

}  // namespace engine::detail
