// A pocket: catches a solid piece or shot striker, freezes it at the drop point and reports it.
#pragma once

#include "carrom/CarromBoard.h"
#include "carrom/StrikerHost.h"
#include "engine/ui/Node.h"
#include "engine/runtime/Behaviour.h"

namespace carrom {

class HoleHandler : public engine::Behaviour {
 public:
  HoleHandler(StrikerHost& screen, BoardPocket pocket);

  engine::ui::Color delected{0.35f, 0.35f, 0.35f, 1.0f};
  Vec2 center;  // drop point
  const BoardPocket& Pocket() const { return pocket_; }

  // Called for every solid "Puck" or "Player" body overlapping this pocket in a step.
  void Caught(BodyId body);

 private:
  StrikerHost& screen_;
  BoardPocket pocket_;
};

}  // namespace carrom
