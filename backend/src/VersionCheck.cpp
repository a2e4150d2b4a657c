// The version check of DataManager: it belongs with the watcher that shows its panel.
#include "backend/InternetManager.h"
#include "backend/ServiceStatus.h"
#include "core/DataManager.h"
#include "engine/log/DebugLog.h"

namespace backend {
namespace {

engine::Routine VersionUpdate(core::DataManager* dm) {
  // Resumes on the main thread once the answer is in; the frame loop never waits for it.
  const core::BackendAnswer a = co_await dm->backend().Request(core::BackendRequest::Get("/api/v1/players/versionlist"),
                                                               dm->lifetime());
  if (a.transportError) {
    engine::Log().Line("Request error: ", a.errorText);
    co_return;
  }
  if (!a.SuccessIsTrue()) {
    engine::Log().Line("Unsuccessful response: ", a.body);
    co_return;
  }
  const PublishedVersion v = ReadVersionList(a.envelope);
  if (!v.found) {
    engine::Log().Line("No data in the response array.");
    co_return;
  }
  dm->appVersion = v.version;
  dm->appLink = v.link;
  if (InternetManager::Instance == nullptr) {
    engine::Log().Line("InternetManager.Instance is null. Unable to check for version update.");
    co_return;
  }
  InternetManager::Instance->CheckVersionUpdate();
}

}  // namespace
}  // namespace backend

namespace core {

void DataManager::GetVersionUpdateAsync() {
  if (!IsTokenAvailable()) {
    engine::Log().Line("Token not available. Skipping GetVersionUpdateAsync.");
    return;
  }
  if (!hasBackend()) return;
  (void)StartCoroutine(backend::VersionUpdate(this));
}

}  // namespace core
