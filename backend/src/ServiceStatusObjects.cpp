// Composition of the service-status watcher.
#include "backend/ServiceStatusObjects.h"

namespace backend {

void CreateServiceStatusObjects(engine::App& app, const InternetManagerDef& def) {
  app.CreateObject("InternetManager")->AddComponent<InternetManager>(def);
}

}  // namespace backend
