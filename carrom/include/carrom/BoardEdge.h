// A cushion: sounds its contacts, louder for harder hits.
#pragma once

#include "carrom/CarromBoard.h"
#include "engine/physics/Subscription.h"
#include "engine/runtime/Behaviour.h"

namespace carrom {

class CarromScreen;

class BoardEdge : public engine::Behaviour {
 public:
  BoardEdge(CarromScreen& screen, BodyId edge);
  bool audioEnabled = true;
  void Awake() override;

 private:
  CarromScreen& screen_;
  BodyId edge_;
  engine::physics::Subscription contactSub_;
};

}  // namespace carrom
