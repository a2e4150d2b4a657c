// The long-lived object of service status, made with the first screen that holds it.
#pragma once

#include "backend/InternetManager.h"
#include "engine/runtime/App.h"

namespace backend {

// Creates "InternetManager" as a root of the screen being built; the first one persists,
// later copies remove themselves. Main thread, inside a builder.
void CreateServiceStatusObjects(engine::App& app, const InternetManagerDef& def);

}  // namespace backend
