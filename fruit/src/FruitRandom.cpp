// Seeding from a room's name and the generator's steps.
#include "fruit/FruitRandom.h"

namespace fruit {

std::uint64_t FruitRandom::SeedFrom(std::string_view roomName) {
  std::uint64_t h = 14695981039346656037ull;  // 64-bit FNV-1a
  for (const char c : roomName) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

std::uint64_t FruitRandom::Next() {
  // splitmix64: every seed, zero included, gives a full-period sequence.
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

int FruitRandom::Range(int lo, int hi) {
  if (hi <= lo) return lo;
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;
  // Rejection keeps every value equally likely.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  std::uint64_t v = Next();
  while (v >= limit) v = Next();
  return static_cast<int>(static_cast<std::int64_t>(lo) + static_cast<std::int64_t>(v % span));
}

float FruitRandom::Unit() { return static_cast<float>(Next() >> 40) / static_cast<float>(1u << 24); }

}  // namespace fruit
