// The lobby's service checks against the reference service: maintenance while the service is
// up, gone and back; the winner feed's error status; the watcher while offline; the update prompt.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "backend/CheckMaintainServer.h"
#include "backend/InternetManager.h"
#include "backend/InternetPanel.h"
#include "core/DataManager.h"
#include "core/WaitPanelManager.h"
#include "engine/log/DebugLog.h"
#include "engine/net/http/HttpClient.h"
#include "engine/os/RecordingOsServices.h"
#include "engine/os/StoreUpdates.h"
#include "engine/store/MemoryPreferenceStore.h"
#include "engine/ui/Button.h"
#include "lobby/LobbyScreens.h"
#include "lobby/MainMenuManager.h"
#include "realtime/BotManager.h"
#include "server/Service.h"
#include "testsupport/PumpUntil.h"

namespace {

using core::BackendAnswer;
using core::BackendRequest;

std::uint64_t LogMark() {
  const auto lines = engine::Log().Lines();
  return lines.empty() ? 0 : lines.back().number + 1;
}

bool LoggedFrom(std::uint64_t since, const std::string& prefix) {
  for (const auto& l : engine::Log().Lines(since))
    if (l.text.rfind(prefix, 0) == 0) return true;
  return false;
}

struct StatusLobby : ::testing::Test {
  // A sandbox service; a later one on the same port stands for the service coming back.
  void StartService(server::Settings settings, std::uint16_t port = 0) {
    server::ServiceDef def;
    def.sandbox = true;
    def.port = port;
    def.settings = std::move(settings);
    service.emplace(def);
    service->Start();
    // The long-lived DataManager outlives a service: point it at the new one.
    if (core::DataManager::Instance) core::DataManager::Instance->url = service->BaseUrl();
  }

  // The lobby as the client registers it, with the long-lived objects pointed at the service.
  void RegisterScreens() {
    lobby::LobbyScreensDef def;
    def.layouts = &layouts;
    def.os = &os;
    def.store = &store;
    def.longLived = [this](engine::App& a) {
      core::DataManagerDef d;
      d.prefs = &prefs;
      d.http = &http;
      d.url = service->BaseUrl();
      a.CreateObject("DataManager")->AddComponent<core::DataManager>(d);
      engine::GameObject* wait = a.CreateObject("WaitPanelManager");
      wait->CreateChild("panelObj")->SetActive(false);
      wait->AddComponent<core::WaitPanelManager>();
      a.CreateObject("BotManager")->AddComponent<realtime::BotManager>();
    };
    lobby::RegisterLobbyScreens(app, def);
    // A bare screen that only makes the long-lived objects, for signing in first.
    app.RegisterScene("Boot", [f = def.longLived](engine::App& a) { f(a); });
  }

  void Frame() {
    clock.Advance(1.0 / 60);
    app.Frame();
  }
  // Frames of real network until done; bounded.
  bool FramesUntil(const std::function<bool()>& done) {
    return testsupport::PumpUntil([&] { Frame(); }, done, 10);
  }
  BackendAnswer Call(const BackendRequest& request) {
    auto& dm = *core::DataManager::Instance;
    std::optional<BackendAnswer> got;
    dm.backend().Send(request, dm.lifetime(), [&](const BackendAnswer& a) { got = a; });
    EXPECT_TRUE(FramesUntil([&] { return got.has_value(); })) << request.path;
    return got.value_or(BackendAnswer{});
  }
  // Phone sign-up through the sandbox: the token goes where the lobby reads it.
  void SignUp(const std::string& phone) {
    app.LoadScene("Boot");
    Frame();
    ASSERT_TRUE(Call(BackendRequest::Json("/api/v1/auth/player/register",
                                          {{"phone", phone}, {"deviceToken", "dev-1"}, {"countryCode", "91"},
                                           {"firebaseToken", "x"}}))
                    .SuccessIsTrue());
    const std::string code = Call(BackendRequest::Get("/dev/otp", {{"phone", phone}})).Text("code");
    const BackendAnswer verify = Call(BackendRequest::Json(
        "/api/v1/auth/player/verify",
        {{"phone", phone}, {"code", code}, {"deviceType", "android"}, {"deviceToken", "dev-1"}, {"gamecode", "x"}}));
    ASSERT_FALSE(verify.Text("token").empty()) << verify.body;
    prefs.SetString("token", verify.Text("token"));
    prefs.SetString("playerId", verify.Text("playerId"));
  }
  void OpenLobby() {
    app.LoadScene("Main");
    Frame();
    ASSERT_NE(lobby::MainMenuManager::Instance, nullptr);
    check = app.Find("Main")->GetComponent<backend::CheckMaintainServer>();
    ASSERT_NE(check, nullptr);
    ASSERT_NE(check->serverMaintain, nullptr);
  }
  bool MaintenanceShown() const { return check->serverMaintain->activeSelf(); }
  void Press(engine::GameObject* node) {
    ASSERT_NE(node, nullptr);
    auto* b = node->GetComponent<engine::ui::Button>();
    ASSERT_NE(b, nullptr) << node->Path();
    ASSERT_TRUE(b->CanPress()) << node->Path();
    app.Call([b] { b->Press(); });
    Frame();
  }
  // Live panels of the watcher.
  std::vector<engine::GameObject*> WatcherPanels() const {
    std::vector<engine::GameObject*> out;
    auto* w = backend::InternetManager::Instance->gameObject();
    for (std::size_t i = 0; i < w->childCount(); ++i)
      if (!w->GetChild(i)->destroyed()) out.push_back(w->GetChild(i));
    return out;
  }

  std::optional<server::Service> service;
  engine::ManualClock clock;
  engine::App app{clock};
  engine::MemoryPreferenceStore prefs;
  engine::HttpClient http{app.mainQueue()};
  engine::RecordingOsServices os{app.mainQueue()};
  engine::RecordingStoreUpdates store{app.mainQueue()};
  engine::ui::LayoutLibrary layouts;
  backend::CheckMaintainServer* check = nullptr;
};

TEST_F(StatusLobby, MaintenanceFollowsTheService) {
  server::Settings settings;
  settings.minWithdraw = 50;
  settings.adminCommission = 7;
  settings.botProfiles = {"https://pics.test/bot1.png", "https://pics.test/bot2.png"};
  StartService(settings);
  RegisterScreens();
  OpenLobby();
  auto* bots = realtime::BotManager::Instance;
  auto& dm = *core::DataManager::Instance;
  ASSERT_TRUE(FramesUntil([&] { return bots->botUser_Profile_URL.size() == 2; }));
  EXPECT_EQ(bots->botUser_Profile_URL, settings.botProfiles);
  EXPECT_EQ(dm.minimumWithdrawAmount, 50);
  EXPECT_EQ(dm.adminPercentage, 7);
  EXPECT_FALSE(MaintenanceShown());
  EXPECT_EQ(app.timeScale(), 1);
  // No token: the version check only says so.
  EXPECT_TRUE(LoggedFrom(0, "Token not available. Skipping GetVersionUpdateAsync."));

  // The service goes away: the retry shows the maintenance panel and stops the game clock.
  const std::uint16_t port = service->port();
  service.reset();
  auto mark = LogMark();
  app.Call([this] {
    check->GetMaintanance();
    check->GetPage();
  });
  ASSERT_TRUE(FramesUntil([&] { return MaintenanceShown(); }));
  EXPECT_EQ(app.timeScale(), 0);
  ASSERT_TRUE(FramesUntil([&] { return LoggedFrom(mark, "Pages error"); }));
  Frame();
  EXPECT_TRUE(MaintenanceShown()) << "no answer at all keeps the panel";

  // The device goes offline too: one no-connection panel, in the lobby's overlay list.
  os.reachability = engine::Reachability::NotReachable;
  for (int i = 0; i < 200; ++i) Frame();  // the watcher's period is game time: stopped now
  EXPECT_TRUE(WatcherPanels().empty());
  app.SetTimeScale(1);
  for (int i = 0; i < 190; ++i) Frame();
  ASSERT_EQ(WatcherPanels().size(), 1u);
  auto* panel = WatcherPanels().front();
  auto& overlays = lobby::MainMenuManager::Instance->screenObj;
  EXPECT_NE(std::find(overlays.begin(), overlays.end(), panel), overlays.end());
  Press(panel->Find("BackButtonClick"));
  EXPECT_EQ(WatcherPanels().size(), 1u) << "Back keeps it while offline";
  os.reachability = engine::Reachability::ViaLocalNetwork;
  Press(panel->Find("BackButtonClick"));
  Frame();
  EXPECT_TRUE(WatcherPanels().empty());
  EXPECT_EQ(std::find(overlays.begin(), overlays.end(), panel), overlays.end());
  app.SetTimeScale(0);

  // The service comes back on its address: retry hides the panel and runs the clock again.
  StartService(settings, port);
  // The winner feed's answer may hide the panel first; only the maintenance answer runs the clock.
  mark = LogMark();
  Press(check->serverMaintain->Find("GetMaintanance"));
  ASSERT_TRUE(FramesUntil([&] { return !MaintenanceShown() && app.timeScale() == 1; }));
  // The press asked for the winner feed too. Its answer must be in before the next step asks
  // again: on two busy cores it once came after that step's 404 and hid the panel it showed.
  ASSERT_TRUE(FramesUntil([&] { return LoggedFrom(mark, "http: /api/v1/players/winnerfeed -> 200"); }));

  // A winner feed answering with an error status shows the panel (a wrong base path: 404).
  const std::string base = dm.url;
  dm.url = base + "/gone";
  mark = LogMark();
  app.Call([this] { check->GetPage(); });
  ASSERT_TRUE(FramesUntil([&] { return MaintenanceShown(); }));
  EXPECT_TRUE(LoggedFrom(mark, "Pages error"));
  dm.url = base;
  app.Call([this] { check->GetPage(); });
  ASSERT_TRUE(FramesUntil([&] { return !MaintenanceShown(); }));
}

TEST_F(StatusLobby, UpdatePromptForAnyOtherPublishedVersion) {
  struct Case {
    const char* published;
    bool prompt;
  } cases[] = {{"0.1.0", false}, {"0.0.9", true}, {"0.2.0", true}, {"", false}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.published);
    server::Settings settings;
    settings.appVersion = c.published;
    settings.appLink = "https://vantrelo.example/download";
    StartService(settings);
    if (n == 0) RegisterScreens();
    os.version = "0.1.0";
    SignUp("91981234567" + std::to_string(n));
    auto& dm = *core::DataManager::Instance;
    dm.appVersion.clear();
    if (n++ == 0) {
      // Before the lobby has ever shown there is no watcher to compare.
      const auto mark = LogMark();
      app.Call([&dm] { dm.GetVersionUpdateAsync(); });
      ASSERT_TRUE(FramesUntil(
          [&] { return LoggedFrom(mark, "InternetManager.Instance is null. Unable to check for version update."); }));
      EXPECT_EQ(dm.appVersion, c.published) << "the published version is kept all the same";
      dm.appVersion.clear();
    }
    const auto mark = LogMark();
    app.SetTimeScale(1);
    OpenLobby();
    if (*c.published == 0) {
      ASSERT_TRUE(FramesUntil([&] { return LoggedFrom(mark, "No data in the response array."); }));
    } else {
      ASSERT_TRUE(FramesUntil([&] { return dm.appVersion == c.published; }));
      EXPECT_EQ(dm.appLink, settings.appLink);
    }
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(LoggedFrom(mark, "New Version available"), c.prompt);
    EXPECT_EQ(app.timeScale(), c.prompt ? 0 : 1);
    const auto panels = WatcherPanels();
    ASSERT_EQ(panels.size(), c.prompt ? 1u : 0u);
    if (!c.prompt) continue;
    EXPECT_EQ(panels.front()->name(), "UpdatePanel");
    os.ClearCalls();
    Press(panels.front()->Find("UpdateButtonClick"));
    EXPECT_EQ(os.CallsNamed("OpenAddress"), (std::vector<engine::OsCall>{{"OpenAddress", settings.appLink}}));
    Press(panels.front()->Find("CloseButtonClick"));
    Frame();
    EXPECT_TRUE(WatcherPanels().empty());
  }

  // A token the service does not know: the error goes to the log, nothing shows.
  prefs.SetString("token", "not-a-token");
  const auto mark = LogMark();
  app.Call([] { core::DataManager::Instance->GetVersionUpdateAsync(); });
  ASSERT_TRUE(FramesUntil([&] { return LoggedFrom(mark, "Request error: "); }));
  EXPECT_TRUE(WatcherPanels().empty());
}

}  // namespace
