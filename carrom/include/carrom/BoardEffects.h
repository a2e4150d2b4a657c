// The carrom board's own effect names, played beside the effect player's named fields.
#pragma once

#include <string>
#include <vector>

namespace carrom {

// A piece into a pocket, coin on coin, striker on coin, anything on the cushion.
inline const std::vector<std::string>& BoardEffectNames() {
  static const std::vector<std::string> kNames = {"pocket", "puck_hit", "striker_hit", "board_hit"};
  return kNames;
}

}  // namespace carrom
