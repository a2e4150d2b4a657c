// Cushion contact sound.
#include "carrom/BoardEdge.h"


namespace carrom {

// Awake reads the audio setting first, then registers a hit sound for this cushion's body.
BoardEdge::BoardEdge(StrikerHost& screen, BodyId edge) : screen_(screen), edge_(edge) {}

void BoardEdge::Awake() {
  audioEnabled = screen_.AudioEnabled();
  contactSub_ = screen_.ContactSound(edge_, "board_hit", &audioEnabled);
}

}  // namespace carrom
