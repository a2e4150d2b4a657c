// The connectivity watcher, its panels and the store update check on a hand-moved clock.
#include <gtest/gtest.h>

#include <algorithm>

#include "backend/InAppUpdateGoogle.h"
#include "backend/InternetManager.h"
#include "backend/InternetPanel.h"
#include "core/DataManager.h"
#include "engine/log/DebugLog.h"
#include "engine/os/RecordingOsServices.h"
#include "engine/os/StoreUpdates.h"
#include "engine/store/MemoryPreferenceStore.h"
#include "engine/ui/Button.h"

namespace backend {
namespace {

// Moves a ManualClock frame by frame and watches what the connectivity watcher, its panels and the
// store update check do in response. The Watcher fixture builds a scene with a DataManager and an
// InternetManager; tests change os.reachability or the published version, let frames pass, then
// count panels and read the log. Panels are reached through InternetPanel::Instance and enter
// themselves in the fixture's stack. The last test builds its own app for each store answer.
bool Logged(std::uint64_t since, const std::string& text) {
  for (const auto& l : engine::Log().Lines(since))
    if (l.text == text) return true;
  return false;
}

struct Watcher : ::testing::Test {
  Watcher() {
    // The hook is static and captures this fixture, so it is set before the scene loads and must
    // not outlive the fixture.
    InternetPanel::screenStack = [this] { return &stack; };
    app.RegisterScene("Main", [this](engine::App& a) {
      core::DataManagerDef def;
      def.prefs = &prefs;
      a.CreateObject("DataManager")->AddComponent<core::DataManager>(def);
      manager = a.CreateObject("InternetManager")->AddComponent<InternetManager>(InternetManagerDef{&os, &layouts});
    });
    app.LoadScene("Main");
    Run(0.05);
  }
  // Runs before the members are destroyed, so a panel going down with the app no longer reaches
  // the stack.
  ~Watcher() override { InternetPanel::screenStack = nullptr; }

  void Run(double seconds) {
    // The small slack absorbs rounding in the running sum: Run(3.05) is meant to be 61 frames, and
    // without it a sum a hair under 3.05 could add another.
    for (double t = 0; t + 1e-9 < seconds; t += 0.05) {
      clock.Advance(0.05);
      app.Frame();
    }
  }
  // Live panels below the watcher.
  int Panels() const {
    int n = 0;
    // A destroyed child can still be listed under its parent, so it is left out by its flag and
    // not by the child count.
    for (std::size_t i = 0; i < manager->gameObject()->childCount(); ++i)
      n += !manager->gameObject()->GetChild(i)->destroyed();
    return n;
  }
  void Press(const char* button) {
    ASSERT_NE(InternetPanel::Instance, nullptr);
    auto* node = InternetPanel::Instance->gameObject()->FindDeep(button);
    ASSERT_NE(node, nullptr) << button;
    auto* b = node->GetComponent<engine::ui::Button>();
    // The press goes through app.Call, and one frame follows so that its effects have settled
    // before the test counts panels.
    app.Call([b] { b->Press(); });
    Run(0.05);
  }

  engine::ManualClock clock;
  // Order matters here: app is built on clock, and os below takes the app's main queue, so neither
  // may move above what it uses.
  engine::App app{clock};
  engine::MemoryPreferenceStore prefs;
  engine::RecordingOsServices os{app.mainQueue()};
  engine::ui::LayoutLibrary layouts;
  std::vector<engine::GameObject*> stack;
  InternetManager* manager = nullptr;
};

TEST_F(Watcher, OneNoConnectionPanelWhileOffline) {
  EXPECT_EQ(InternetManager::Instance, manager);
  EXPECT_EQ(Panels(), 0);
  os.reachability = engine::Reachability::NotReachable;
  Run(3.05);
  ASSERT_EQ(Panels(), 1) << "within one check period";
  ASSERT_NE(InternetPanel::Instance, nullptr);
  EXPECT_EQ(InternetPanel::Instance->gameObject()->name(), "InternetPanel");
  EXPECT_EQ(stack, std::vector<engine::GameObject*>{InternetPanel::Instance->gameObject()});
  Run(10);
  EXPECT_EQ(Panels(), 1) << "never a second one while it is open";

  // Back while still offline: a log line, the panel stays.
  const auto mark = engine::Log().Lines().empty() ? 0 : engine::Log().Lines().back().number + 1;
  // Still unreachable at this point, so the press must end in the log line and not in closing the
  // panel.
  Press("BackButtonClick");
  EXPECT_TRUE(Logged(mark, "Error. Check internet connection!"));
  EXPECT_EQ(Panels(), 1);

  // Back once online: it leaves the list and goes.
  os.reachability = engine::Reachability::ViaCarrier;
  Press("BackButtonClick");
  EXPECT_EQ(Panels(), 0);
  EXPECT_EQ(InternetPanel::Instance, nullptr);
  EXPECT_TRUE(stack.empty());

  // Offline again: the next check opens a new one; Close takes it away whatever the network.
  os.reachability = engine::Reachability::NotReachable;
  Run(3.05);
  ASSERT_EQ(Panels(), 1);
  Press("CloseButtonClick");
  EXPECT_EQ(Panels(), 0);
  EXPECT_TRUE(stack.empty());
}

TEST_F(Watcher, UpdatePanelStopsTheClockWhenVersionsDiffer) {
  auto& dm = *core::DataManager::Instance;
  struct Case {
    const char* published;
    bool panel;
  } cases[] = {{"0.1.0", false}, {"", false}, {"0.0.9", true}};
  // The case that opens a panel comes last on purpose: the loop leaves it open, and the rest of
  // the test works on it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.published);
    dm.appVersion = c.published;
    // Set back to 1 for each case, so a 0 read afterwards can only come from this round's check.
    app.SetTimeScale(1);
    // One past the newest line number, so Logged sees only lines written from here on and not
    // those of an earlier case.
    const auto mark = engine::Log().Lines().empty() ? 0 : engine::Log().Lines().back().number + 1;
    manager->CheckVersionUpdate();
    // Read with no frame in between: the check opens its panel and stops the clock within the
    // call.
    EXPECT_EQ(Panels(), c.panel ? 1 : 0);
    EXPECT_EQ(app.timeScale(), c.panel ? 0 : 1);
    EXPECT_EQ(Logged(mark, "New Version available"), c.panel);
  }
  ASSERT_NE(InternetPanel::Instance, nullptr);
  EXPECT_EQ(InternetPanel::Instance->gameObject()->name(), "UpdatePanel");

  // While the update panel is open the watcher opens no no-connection panel on top.
  os.reachability = engine::Reachability::NotReachable;
  Run(0.1);
  // One frame jumps three seconds, enough for a connectivity check to fall due even though the
  // time scale is 0.
  clock.Advance(3);
  app.Frame();
  EXPECT_EQ(Panels(), 1);

  // Update: leaves the lobby's list and hands the store page to the system; the panel stays.
  dm.appLink = "https://vantrelo.example/download";
  // Forgets earlier system calls, so the comparison below covers this press alone.
  os.ClearCalls();
  Press("UpdateButtonClick");
  EXPECT_EQ(os.CallsNamed("OpenAddress"), (std::vector<engine::OsCall>{{"OpenAddress", dm.appLink}}));
  EXPECT_TRUE(stack.empty());
  EXPECT_EQ(Panels(), 1);
  Press("CloseButtonClick");
  EXPECT_EQ(Panels(), 0);
}

TEST(StoreUpdateCheck, StatusAndImmediateRequest) {
  struct Case {
    const char* name;
    engine::StoreUpdateInfo info;
    const char* status;
    std::vector<std::string> calls;
  } cases[] = {
      {"update available", {true, engine::UpdateAvailability::UpdateAvailable, {}}, "UpdateAvailable",
       {"GetUpdateInfo", "StartImmediateUpdate UpdateAvailable"}},
      {"no update", {true, engine::UpdateAvailability::UpdateNotAvailable, {}}, "No Update Available",
       {"GetUpdateInfo", "StartImmediateUpdate UpdateNotAvailable"}},
      {"in progress", {true, engine::UpdateAvailability::DeveloperTriggeredUpdateInProgress, {}}, "No Update Available",
       {"GetUpdateInfo", "StartImmediateUpdate DeveloperTriggeredUpdateInProgress"}},
      {"store failed", {false, engine::UpdateAvailability::Unknown, "no store"}, "", {"GetUpdateInfo"}},
  };
  // A successful query is followed by an immediate update request whatever the availability; only
  // the status text tells the cases apart. A failed query leaves the status empty and requests
  // nothing.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::ManualClock clock;
    engine::App app{clock};
    engine::RecordingStoreUpdates store{app.mainQueue()};
    store.info = c.info;
    InAppUpdateGoogle* check = nullptr;
    app.RegisterScene("Main", [&](engine::App& a) { check = a.CreateObject("Main")->AddComponent<InAppUpdateGoogle>(&store); });
    app.LoadScene("Main");
    // The store answers through the app's main queue, so a few frames must pass before the status
    // and the second call appear.
    for (int i = 0; i < 4; ++i) {
      clock.Advance(0.02);
      app.Frame();
    }
    EXPECT_EQ(check->inAppStatus, c.status);
    EXPECT_EQ(store.calls, c.calls);
  }

  // The desktop build is never installed from a store.
  engine::ManualClock clock;
  engine::App app{clock};
  engine::DesktopStoreUpdates store{app.mainQueue()};
  InAppUpdateGoogle* check = nullptr;
  app.RegisterScene("Main", [&](engine::App& a) { check = a.CreateObject("Main")->AddComponent<InAppUpdateGoogle>(&store); });
  app.LoadScene("Main");
  const auto mark = engine::Log().Lines().empty() ? 0 : engine::Log().Lines().back().number + 1;
  for (int i = 0; i < 4; ++i) {
    clock.Advance(0.02);
    app.Frame();
  }
  // The desktop store answers the query normally, so the status is filled in; it is the update
  // request that ends in a log line.
  EXPECT_EQ(check->inAppStatus, "No Update Available");
  EXPECT_TRUE(Logged(mark, "In-app update not started: no store on this desktop"));
}

}  // namespace
}  // namespace backend
