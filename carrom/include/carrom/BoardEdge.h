// A cushion: sounds its contacts, louder for harder hits.
#pragma once

#include "carrom/CarromBoard.h"
#include "carrom/StrikerHost.h"
#include "engine/physics/Subscription.h"
#include "engine/runtime/Behaviour.h"

namespace carrom {

class BoardEdge : public engine::Behaviour {
 public:
  BoardEdge(StrikerHost& screen, BodyId edge);
  bool audioEnabled = true;
  void Awake() override;

 private:
  StrikerHost& screen_;
  BodyId edge_;
  engine::physics::Subscription contactSub_;
};

}  // namespace carrom
