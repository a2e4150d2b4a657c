// Push registration: new tokens and messages are noted in the log, nothing else.
#pragma once

#include "engine/os/PushMessaging.h"
#include "engine/runtime/Behaviour.h"

namespace social {

class NotificationF : public engine::Behaviour {
 public:
  explicit NotificationF(engine::PushMessaging* push) : push_(push) {}

  void Start() override;
  void OnDestroy() override;

 private:
  engine::PushMessaging* push_;
};

}  // namespace social
