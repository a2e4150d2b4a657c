// Push registration.
#include "social/NotificationF.h"

#include "engine/log/DebugLog.h"

namespace social {

void NotificationF::Start() {
  if (push_ == nullptr) return;
  push_->Subscribe(Bind([](const std::string&) {
                     // The token itself is a credential of the device: never in the log.
                     engine::Log().Line("Received a new push registration token");
                   }),
                   Bind([](const engine::PushMessage& m) {
                     engine::Log().Line("Recevied a new Message From : ", m.from);
                   }));
}

void NotificationF::OnDestroy() {
  if (push_ != nullptr) push_->Unsubscribe();
}

}  // namespace social
