// Maintenance check and winner feed.
#include "backend/CheckMaintainServer.h"

#include "backend/ServiceStatus.h"
#include "core/DataManager.h"
#include "engine/log/DebugLog.h"
#include "engine/runtime/App.h"
#include "realtime/BotManager.h"

namespace backend {

namespace {
constexpr const char* kMaintenancePath = "/api/v1/auth/maintanance";
constexpr const char* kWinnerFeedPath = "/api/v1/players/winnerfeed";

core::DataManager* Data() {
  auto* dm = core::DataManager::Instance;
  return dm && dm->hasBackend() ? dm : nullptr;
}
}  // namespace

void CheckMaintainServer::Start() {
  GetMaintanance();
  GetPage();
}

void CheckMaintainServer::GetMaintanance() { GetMaintanances(); }
void CheckMaintainServer::GetPage() { GetPages(); }

void CheckMaintainServer::ShowPanel(bool shown) {
  if (serverMaintain != nullptr) serverMaintain->SetActive(shown);
}

void CheckMaintainServer::GetMaintanances() {
  auto* dm = Data();
  if (dm == nullptr) return;
  dm->backend().Send(core::BackendRequest::Get(kMaintenancePath).WithAuth(core::Auth::None), lifetime(),
                     [this](const core::BackendAnswer& a) {
                       // Only an unreachable service shows the panel; the answer has no flag of its own.
                       if (a.transportError) {
                         engine::Log().Line("Maintenance error: ", a.errorText);
                         ShowPanel(true);
                         app().SetTimeScale(0);
                         return;
                       }
                       const MaintenanceSettings s = ReadMaintenance(a.envelope);
                       if (auto* bots = realtime::BotManager::Instance) bots->botUser_Profile_URL = s.botProfiles;
                       if (auto* d = core::DataManager::Instance) {
                         d->minimumWithdrawAmount = s.minimumWithdrawAmount;
                         d->adminPercentage = s.adminPercentage;
                       }
                       ShowPanel(false);
                       app().SetTimeScale(1);
                       if (!reached_ && onServiceReached) {
                         reached_ = true;
                         onServiceReached();
                       }
                     });
}

void CheckMaintainServer::GetPages() {
  auto* dm = Data();
  if (dm == nullptr) return;
  dm->backend().Send(core::BackendRequest::Get(kWinnerFeedPath).WithAuth(core::Auth::None), lifetime(),
                     [this](const core::BackendAnswer& a) {
                       if (a.transportError)
                         engine::Log().Line("Pages error", a.errorText.empty() ? "" : ": ", a.errorText);
                       // An error status: the service is there but not serving, which is maintenance.
                       if (a.status >= 400) {
                         ShowPanel(true);
                         return;
                       }
                       // No answer at all says nothing new: the maintenance check decides the panel
                       // then; hiding it here would take it away as soon as it shows.
                       if (a.transportError) return;
                       ShowPanel(false);
                     });
}

}  // namespace backend
