// Screen builders of the lobby folder.
#include "lobby/LobbyScreens.h"

#include "backend/CheckMaintainServer.h"
#include "backend/InAppUpdateGoogle.h"
#include "backend/InternetPanel.h"
#include "backend/ServiceStatusObjects.h"
#include "core/DataManager.h"
#include "engine/log/DebugLog.h"
#include "lobby/BBCanvas.h"
#include "lobby/CashFreeManage.h"
#include "lobby/LoginManager.h"
#include "lobby/MainMenuManager.h"
#include "lobby/ProcessDeepLinkMngr.h"
#include "lobby/PullRefresh.h"
#include "lobby/StartupScreens.h"
#include "lobby/UiBinding.h"

namespace lobby {

namespace {

engine::GameObject* Root(engine::App& app, const LobbyScreensDef& def, const char* name) {
  // Every screen of this folder is laid out for a phone held upright, as the lobby is.
  app.screen().orientation = engine::Orientation::Portrait;
  if (def.longLived) def.longLived(app);
  EnsureDeepLinkHandler(app, def.os);
  backend::CreateServiceStatusObjects(app, {def.os, def.layouts});
  auto* root = def.layouts->InstantiateRoot(app, name);
  if (root == nullptr) {
    engine::Log().Line("screen ", name, ": ", def.layouts->error());
    root = app.CreateObject(name);
  }
  return root;
}

// The maintenance panel on top of the lobby, and the two service checks of its start.
void AddServiceChecks(engine::GameObject* root, const LobbyScreensDef& def) {
  auto* check = root->AddComponent<backend::CheckMaintainServer>();
  // Once per lobby start, after sign-in (the check itself needs the token).
  check->onServiceReached = [] {
    if (core::DataManager::Instance) core::DataManager::Instance->GetVersionUpdateAsync();
  };
  check->serverMaintain = def.layouts->Instantiate("panels/ServerMaintain", root);
  if (check->serverMaintain != nullptr) {
    check->serverMaintain->SetName("serverMaintain");
    check->serverMaintain->SetActive(false);
    OnClick(check->serverMaintain, "GetMaintanance", [check] {
      ButtonClick();
      check->GetMaintanance();
      check->GetPage();
    });
  }
  root->AddComponent<backend::InAppUpdateGoogle>(def.store);
}

// Pull to refresh over the whole home view.
void AddPullRefresh(engine::GameObject* root) {
  auto* home = root->Find("homeView");
  if (home == nullptr) return;
  auto* pull = home->AddComponent<PullRefresh>(home->Find("refreshHolder/refreshIndicator"),
                                                home->Find("refreshHolder/refreshIndicator/rotatingImage"));
  pull->refresh = [] {
    if (MainMenuManager::Instance) MainMenuManager::Instance->RefreshButtonClick();
  };
}

// The payments object of the run, made with the first lobby (a later copy goes by itself).
void AddPayments(engine::App& app, const LobbyScreensDef& def) {
  if (CashFreeManage::Instance != nullptr) return;
  auto* root = def.layouts->InstantiateRoot(app, "panels/CashFreeManage");
  if (root == nullptr) root = app.CreateObject("CashFreeManage");
  CashFreeManageDef pay;
  pay.os = def.os;
  if (!def.paymentGatewayUpiUrl.empty()) pay.gatewayUpiUrl = def.paymentGatewayUpiUrl;
  pay.productPageUrl = def.productPageUrl;
  pay.qrCode = def.qrCode;
  root->AddComponent<CashFreeManage>(pay);
}

}  // namespace

void RegisterLobbyScreens(engine::App& app, const LobbyScreensDef& def) {
  // The watcher's panels join the lobby's overlay list while the lobby shows.
  backend::InternetPanel::screenStack = []() -> std::vector<engine::GameObject*>* {
    return MainMenuManager::Instance ? &MainMenuManager::Instance->screenObj : nullptr;
  };
  app.RegisterScene(kStudioScreen, [def](engine::App& a) { Root(a, def, kStudioScreen)->AddComponent<StudioSplash>(); });
  app.RegisterScene(kSplashScreen, [def](engine::App& a) {
    auto* root = Root(a, def, kSplashScreen);
    root->AddComponent<Splash>();
    root->AddComponent<BBCanvas>();
    if (auto* spinner = root->FindChild("spinner")) spinner->AddComponent<Rotate>();
    if (auto* wait = root->FindChild("waitText")) wait->AddComponent<SimpleTextAnimation>();
  });
  app.RegisterScene(kLoginScreen, [def](engine::App& a) {
    auto* root = Root(a, def, kLoginScreen);
    auto* login = root->AddComponent<LoginManager>(LoginManagerDef{def.os, def.google, def.termUrl, def.stateLookupUrl, def.states});
    login->testMode = kBuildTestMode || def.loginTestMode;
  });
  app.RegisterScene(kMainScreen, [def](engine::App& a) {
    auto* root = Root(a, def, kMainScreen);
    root->AddComponent<MainMenuManager>(MainMenuDef{def.layouts, def.os, def.rooms, def.secondsOfDay, def.random, def.panels, def.socialPages});
    AddPayments(a, def);
    AddServiceChecks(root, def);
    AddPullRefresh(root);
  });
}

}  // namespace lobby
