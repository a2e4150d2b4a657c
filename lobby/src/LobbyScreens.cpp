// Screen builders of the lobby folder.
#include "lobby/LobbyScreens.h"

#include "engine/log/DebugLog.h"
#include "lobby/LoginManager.h"
#include "lobby/MainMenuManager.h"
#include "lobby/StartupScreens.h"

namespace lobby {

namespace {

engine::GameObject* Root(engine::App& app, const LobbyScreensDef& def, const char* name) {
  if (def.longLived) def.longLived(app);
  auto* root = def.layouts->InstantiateRoot(app, name);
  if (root == nullptr) {
    engine::Log().Line("screen ", name, ": ", def.layouts->error());
    root = app.CreateObject(name);
  }
  return root;
}

}  // namespace

void RegisterLobbyScreens(engine::App& app, const LobbyScreensDef& def) {
  app.RegisterScene(kStudioScreen, [def](engine::App& a) { Root(a, def, kStudioScreen)->AddComponent<StudioSplash>(); });
  app.RegisterScene(kSplashScreen, [def](engine::App& a) {
    auto* root = Root(a, def, kSplashScreen);
    root->AddComponent<Splash>();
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
    root->AddComponent<MainMenuManager>(MainMenuDef{def.layouts, def.os, def.rooms, def.secondsOfDay, def.random});
  });
}

}  // namespace lobby
