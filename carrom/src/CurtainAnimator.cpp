// The result curtain's animation and its hand-over to the result buttons.
#include "carrom/CurtainAnimator.h"

#include "carrom/CarromMenus.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/Animator.h"

namespace carrom {

// The "close" trigger leads from "open" to "close", which passes on to "closed". The listener
// reacts only to the end of "close", so the menus hear of it after the animation.
void CurtainAnimator::Awake() {
  auto* animator = gameObject()->AddComponent<engine::ui::Animator>();
  animator->Define({{"open", {}}, {"close", {1.0, "closed"}}, {"closed", {}}}, {{"close", "open", "close"}}, "open");
  animator->onStateEnd.AddListener(Bind([this](const std::string& state) {
    if (state == "close") CurtainClosed();
  }));
}

// Awake must have run first, as it adds the Animator used here.
void CurtainAnimator::Close() { gameObject()->GetComponent<engine::ui::Animator>()->SetTrigger("close"); }

void CurtainAnimator::CurtainClosed() { menus_.CurtainClosed(); }

}  // namespace carrom
