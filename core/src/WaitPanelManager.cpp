// Wait overlay: show and hide, nothing more.
#include "core/WaitPanelManager.h"

namespace core {

// Shows and hides a wait panel, which Awake looks up as a child only when Claim succeeds and none
// is set; without a live panel, opening and closing do nothing.
void WaitPanelManager::Awake() {
  if (!Claim()) return;
  if (panelObj == nullptr) panelObj = gameObject()->FindChild("panelObj");
}

void WaitPanelManager::OpenPanel() {
  if (panelObj != nullptr && !panelObj->destroyed()) panelObj->SetActive(true);
}

void WaitPanelManager::ClosePanel() {
  if (panelObj != nullptr && !panelObj->destroyed()) panelObj->SetActive(false);
}

bool WaitPanelManager::IsOpen() const {
  return panelObj != nullptr && !panelObj->destroyed() && panelObj->activeInHierarchy();
}

}  // namespace core
