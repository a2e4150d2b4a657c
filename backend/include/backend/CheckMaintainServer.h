// The maintenance check and the winner feed: the maintenance panel when the service cannot be reached.
#pragma once

#include <functional>

#include "engine/runtime/Behaviour.h"
#include "engine/runtime/GameObject.h"

namespace backend {

// Runs both checks when its screen starts. Needs DataManager (backend calls) and, for the
// computer players' pictures, BotManager; without them it does nothing.
class CheckMaintainServer : public engine::Behaviour {
 public:
  // The maintenance panel (build-time content); null: nothing to show.
  engine::GameObject* serverMaintain = nullptr;
  // Runs once, on the first answer of the maintenance check while this screen shows (the
  // lobby starts its version check there, so the two never race for the game clock).
  std::function<void()> onServiceReached;

  void Start() override;

  // Start the checks again (the panel's retry button). Main thread.
  void GetMaintanance();
  void GetPage();

 private:
  void GetMaintanances();
  void GetPages();
  void ShowPanel(bool shown);

  bool reached_ = false;
};

}  // namespace backend
