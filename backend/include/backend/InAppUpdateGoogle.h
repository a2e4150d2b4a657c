// The store update check: asks the store for its update information, then for an immediate update.
#pragma once

#include <string>

#include "engine/os/StoreUpdates.h"
#include "engine/runtime/Behaviour.h"

namespace backend {

class InAppUpdateGoogle : public engine::Behaviour {
 public:
  static constexpr const char* kNoUpdate = "No Update Available";

  // store must outlive the behaviour; null: no check.
  explicit InAppUpdateGoogle(engine::StoreUpdates* store) : store_(store) {}

  // The outcome of the last store check.
  std::string inAppStatus;

  void Start() override;

 private:
  engine::StoreUpdates* store_;
};

}  // namespace backend
