// The fruit match's own random source: the same seed gives the same numbers on every device.
#pragma once

#include <cstdint>
#include <string_view>

namespace fruit {

// A small generator whose whole sequence is fixed by its seed (no library distribution sits
// between it and the numbers, so two builds cannot disagree). Not for secrets.
class FruitRandom {
 public:
  explicit FruitRandom(std::uint64_t seed) : state_(seed) {}

  // No side effects. The seed a room's name gives; both phones of a room know the name.
  static std::uint64_t SeedFrom(std::string_view roomName);

  std::uint64_t Next();
  // A whole number from lo to hi, both included (lo when hi < lo), every value equally likely.
  int Range(int lo, int hi);
  // A number in [0, 1).
  float Unit();
  // A number in [lo, hi).
  float Between(float lo, float hi) { return lo + (hi - lo) * Unit(); }

 private:
  std::uint64_t state_;
};

}  // namespace fruit
