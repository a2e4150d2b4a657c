// The no-connection and update panel: retry, update or close.
#pragma once

#include <functional>
#include <vector>

#include "engine/os/OsServices.h"
#include "engine/runtime/Behaviour.h"
#include "engine/runtime/GameObject.h"

namespace backend {

class InternetPanel : public engine::Behaviour {
 public:
  // The open panel, if any.
  static inline InternetPanel* Instance = nullptr;
  // The lobby's list of open overlays when the lobby shows, else null. Set once by the
  // program's composition; the panel joins it when created.
  static inline std::function<std::vector<engine::GameObject*>*()> screenStack;

  explicit InternetPanel(engine::OsServices* os) : os_(os) {}

  void Awake() override;
  void OnDestroy() override;

  // While still offline: a log line and the panel stays; otherwise it closes.
  void BackButtonClick();
  // Leaves the lobby's list and opens the store page (`appLink`).
  void UpdateButtonClick();
  // Leaves the lobby's list and closes.
  void CloseButtonClick();

 private:
  void LeaveStack();
  void Close();

  engine::OsServices* os_;
};

}  // namespace backend
