// The bot's hand in a fruit match: it picks a fruit it sees, swipes across where the fruit will
// be, and keeps clear of bombs, through the pointer the player would use.
#pragma once

#include <cstdint>
#include <random>
#include <set>

#include "engine/runtime/App.h"
#include "fruit/FruitGameManager.h"

namespace bot {

class FruitSwiper {
 public:
  explicit FruitSwiper(std::uint64_t seed) : random_(seed) {}

  // Feeds the pointer for the next frame (one fixed step a frame). Main thread, between frames.
  void Step(engine::App& app, const fruit::FruitGameManager& match);
  void Reset();

  // Share of fruits the bot lets go, so two bots do not score alike.
  double skipChance = 0.3;

 private:
  enum class Phase { Idle, Down, Across };
  void Feed(engine::App& app, engine::PointerPhase phase, fruit::Vec2 field);

  std::mt19937_64 random_;
  Phase phase_ = Phase::Idle;
  fruit::Vec2 to_;
  double restUntil_ = 0;
  std::set<int> decided_;  // ids already taken or let go
};

}  // namespace bot
