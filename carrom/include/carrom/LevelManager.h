// The long-lived carrom settings: turn time, striker pictures and the Master Strike rewards.
#pragma once

#include <vector>

#include "engine/gfx/Sprite.h"
#include "engine/runtime/SingleInstance.h"

namespace carrom {

// The first one is Instance for the whole run; a later copy removes itself.
class LevelManager : public engine::SingleInstance<LevelManager> {
 public:
  float turnTime = 60.0f;
  std::vector<engine::SpriteRef> strikers;  // indexed by the preference "striker"
  int initialChance = 3;
  int earlyAccessChance = 5;
  int initialMaxCoins = 7500, buyMaxCoins = 25000, earlyMaxCoins = 50000;
  int initilaMaxGems = 10, buyMaxGems = 125, earlyMaxGems = 250;
  int initialMinCoins = 500, buyMinCoins = 15000, earlyMinCoins = 30000;

  void Awake() override { Claim(); }

  // The striker picture for a chosen index: entry 0 when the index is out of range.
  engine::SpriteRef Striker(int index) const {
    if (strikers.empty()) return nullptr;
    return index >= 0 && static_cast<std::size_t>(index) < strikers.size() ? strikers[index] : strikers[0];
  }
};

}  // namespace carrom
