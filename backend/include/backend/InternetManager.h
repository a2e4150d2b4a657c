// The connectivity watcher: a no-connection panel while the device is offline, and the update
// panel when the published version differs from the installed one.
#pragma once

#include <string>

#include "engine/os/OsServices.h"
#include "engine/runtime/SingleInstance.h"
#include "engine/ui/Layout.h"

namespace backend {

struct InternetManagerDef {
  engine::OsServices* os = nullptr;              // reachability, installed version; null: no checks
  engine::ui::LayoutLibrary* layouts = nullptr;  // the panel templates; null: no panels
  std::string internetObj = "panels/InternetPanel";  // the no-connection panel; empty: none
  std::string updateObj = "panels/UpdatePanel";      // the update panel; empty: none
};

// Long-lived: the first one is Instance and survives screen changes; later copies go.
class InternetManager : public engine::SingleInstance<InternetManager> {
 public:
  static constexpr double kCheckSeconds = 3;

  explicit InternetManager(InternetManagerDef def) : def_(std::move(def)) {}

  void Awake() override;
  void Start() override;

  // One look at the network: opens the no-connection panel when offline and none is open.
  void CheckInternet();
  // Opens the update panel and stops the game clock when `appVersion` of DataManager and
  // the installed version are both known and differ.
  void CheckVersionUpdate();

  const InternetManagerDef& def() const { return def_; }

 private:
  engine::GameObject* OpenPanel(const std::string& templateName);

  InternetManagerDef def_;
};

}  // namespace backend
