// Store update check, once per start of its screen.
#include "backend/InAppUpdateGoogle.h"

#include "engine/log/DebugLog.h"

namespace backend {

void InAppUpdateGoogle::Start() {
  if (store_ == nullptr) return;
  store_->GetUpdateInfo(Bind([this](const engine::StoreUpdateInfo& info) {
    if (!info.success) {
      engine::Log().Line("In-app update check failed: ", info.error);
      return;
    }
    inAppStatus = info.availability == engine::UpdateAvailability::UpdateAvailable
                      ? engine::UpdateAvailabilityName(info.availability)
                      : std::string(kNoUpdate);
    engine::Log().Line("In-app update: ", inAppStatus);
    // The immediate update is asked for either way; the store refuses it when there is none.
    store_->StartImmediateUpdate(info, Bind([](bool started, const std::string& error) {
      if (!started) engine::Log().Line("In-app update not started: ", error);
    }));
  }));
}

}  // namespace backend
