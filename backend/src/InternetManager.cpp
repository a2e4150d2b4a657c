// The connectivity watcher.
#include "backend/InternetManager.h"

#include "backend/InternetPanel.h"
#include "backend/ServiceStatus.h"
#include "core/DataManager.h"
#include "engine/log/DebugLog.h"

namespace backend {

// Only the copy that wins Claim logs the installed version; a later one stops here.
void InternetManager::Awake() {
  if (!Claim()) return;
  if (def_.os != nullptr) engine::Log().Line(def_.os->InstalledVersion());
}

void InternetManager::Start() {
  // A copy that lost the claim must not add a second repeating check.
  if (Instance != this) return;
  InvokeRepeating("CheckInternet", 0, kCheckSeconds, [this] { CheckInternet(); });
}

void InternetManager::CheckInternet() {
  // Both panels carry the same component, so an open update panel also holds back the
  // no-connection one, and repeated checks while offline don't stack panels.
  if (InternetPanel::Instance != nullptr || def_.os == nullptr || def_.internetObj.empty()) return;
  if (def_.os->InternetReachability() != engine::Reachability::NotReachable) return;
  OpenPanel(def_.internetObj);
}

void InternetManager::CheckVersionUpdate() {
  auto* dm = core::DataManager::Instance;
  if (dm == nullptr || def_.os == nullptr) return;
  if (!VersionUpdateDue(dm->appVersion, def_.os->InstalledVersion())) return;
  engine::Log().Line("New Version available");
  OpenPanel(def_.updateObj);
  app().SetTimeScale(0);
}

engine::GameObject* InternetManager::OpenPanel(const std::string& templateName) {
  if (def_.layouts == nullptr || templateName.empty()) return nullptr;
  auto* panel = def_.layouts->Instantiate(templateName, gameObject());
  if (panel == nullptr) {
    engine::Log().Line("panel ", templateName, ": ", def_.layouts->error());
    return nullptr;
  }
  // This component's Awake sets InternetPanel::Instance, which CheckInternet tests before it opens
  // another panel. It also wires the buttons, so the template must be instantiated first.
  panel->AddComponent<InternetPanel>(def_.os);
  return panel;
}

}  // namespace backend
