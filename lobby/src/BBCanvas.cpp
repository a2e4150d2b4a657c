// The layer keeps its layout still until something turns the animator on.
#include "lobby/BBCanvas.h"

namespace lobby {

void BBCanvas::Awake() {
  animator = gameObject()->GetComponent<engine::ui::Animator>();
  scaller = gameObject();
  while (scaller->parent() != nullptr) scaller = scaller->parent();
  if (animator != nullptr) animator->enabled = false;
}

}  // namespace lobby
