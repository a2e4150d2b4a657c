// Cushion contact sound.
#include "carrom/BoardEdge.h"

#include "carrom/CarromScreen.h"

namespace carrom {

BoardEdge::BoardEdge(CarromScreen& screen, BodyId edge) : screen_(screen), edge_(edge) {}

void BoardEdge::Awake() {
  audioEnabled = screen_.Config().audioEnabled;
  contactSub_ = screen_.ContactSound(edge_, "board_hit", &audioEnabled);
}

}  // namespace carrom
