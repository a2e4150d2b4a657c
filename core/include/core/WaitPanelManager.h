// The wait overlay shown while a money or profile request is out.
#pragma once

#include "engine/runtime/GameObject.h"
#include "engine/runtime/SingleInstance.h"

namespace core {

// Long-lived: the first one is Instance and survives screen changes; a later copy
// removes itself. There is no counting: one ClosePanel hides the overlay whatever
// number of OpenPanel calls came before.
class WaitPanelManager : public engine::SingleInstance<WaitPanelManager> {
 public:
  // panel: the overlay layer; null means the child named "panelObj" of this object.
  explicit WaitPanelManager(engine::GameObject* panel = nullptr) : panelObj(panel) {}

  engine::GameObject* panelObj = nullptr;

  void Awake() override;
  // Shows panelObj. Main thread, any time.
  void OpenPanel();
  // Hides panelObj. Main thread, any time.
  void ClosePanel();
  // No side effects.
  bool IsOpen() const;
};

}  // namespace core
