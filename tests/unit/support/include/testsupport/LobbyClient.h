// A headless client for lobby scenarios: the app on a manual clock, the real HTTP client, the
// recording OS services, the long-lived DataManager and wait overlay, and presses, typing and
// texts through the screen tree. Header only: suites that use it link the lobby already.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/DataManager.h"
#include "core/WaitPanelManager.h"
#include "engine/net/http/HttpClient.h"
#include "engine/os/RecordingOsServices.h"
#include "engine/runtime/App.h"
#include "engine/store/MemoryPreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "lobby/LobbyScreens.h"
#include "testsupport/PumpUntil.h"

namespace testsupport {

class LobbyClient {
 public:
  virtual ~LobbyClient() = default;

  // The device of a player who signed in before and was offered the referral code already.
  void SignedInDevice(const std::string& token, const std::string& playerId, const std::string& phone) {
    prefs.SetString("token", token);
    prefs.SetString("playerId", playerId);
    prefs.SetString("mobilenumber", phone);
    prefs.SetString("LoginValue", "Y");
    prefs.SetInt("OpenReffer", 1);
  }

  void MakeApp() {
    app = std::make_unique<engine::App>(clock);
    http = std::make_unique<engine::HttpClient>(app->mainQueue());
    os = std::make_unique<engine::RecordingOsServices>(app->mainQueue());
  }
  // The screens' settings against `url`: layouts, OS services and the long-lived objects
  // (`tuneData` adjusts the DataManager's, `moreLongLived` adds the suite's own).
  lobby::LobbyScreensDef ScreensDef() {
    lobby::LobbyScreensDef def;
    def.layouts = &layouts;
    def.os = os.get();
    def.longLived = [this](engine::App& a) {
      if (core::DataManager::Instance == nullptr) {
        core::DataManagerDef d;
        d.prefs = &prefs;
        d.http = http.get();
        d.url = url;
        if (tuneData) tuneData(d);
        a.CreateObject("DataManager")->AddComponent<core::DataManager>(d);
        engine::GameObject* wait = a.CreateObject("WaitPanelManager");
        wait->CreateChild("panelObj")->SetActive(false);
        wait->AddComponent<core::WaitPanelManager>();
      }
      if (moreLongLived) moreLongLived(a);
    };
    def.secondsOfDay = [] { return 12 * 3600; };
    return def;
  }
  // No answer may arrive while the objects go.
  void CloseClient() {
    http.reset();
    app.reset();
  }

  void Frame(double step = 1.0 / 60) {
    clock.Advance(step);
    app->Frame();
  }
  // Frames of `step` game seconds until done, for at most `seconds` of real time (bounded
  // generously: a loaded machine answers late, and a late answer is not a fault here).
  bool Until(const std::function<bool()>& done, double seconds = 30, double step = 1.0 / 60) {
    return testsupport::PumpUntil([&] { Frame(step); }, done, seconds);
  }
  void Frames(double gameSeconds) {
    for (double t = 0; t < gameSeconds; t += 1.0 / 60) Frame();
  }
  bool Settled() { return http->InFlight() == 0 && app->mainQueue().Pending() == 0; }

  engine::GameObject* Node(const std::string& path) { return app->Find(path); }
  bool Active(const std::string& path) {
    auto* n = Node(path);
    return n && n->activeInHierarchy();
  }
  std::string Shown(const std::string& path) {
    auto* n = Node(path);
    if (!n) return "<missing " + path + ">";
    if (auto* t = n->GetComponent<engine::ui::Text>()) return t->text;
    return "<no text>";
  }
  void Press(const std::string& path) {
    auto* n = Node(path);
    ASSERT_NE(n, nullptr) << path;
    auto* b = n->GetComponent<engine::ui::Button>();
    ASSERT_NE(b, nullptr) << path;
    bool pressed = false;
    app->Call([&] { pressed = b->Press(); });
    ASSERT_TRUE(pressed) << path << " could not be pressed";
  }
  bool Pressable(const std::string& path) {
    auto* n = Node(path);
    auto* b = n ? n->GetComponent<engine::ui::Button>() : nullptr;
    return b && b->CanPress();
  }
  // As typing would: a locked field or one for digits only keeps what it takes.
  void Type(const std::string& path, const std::string& text) {
    auto* f = Node(path) ? Node(path)->GetComponent<engine::ui::InputField>() : nullptr;
    ASSERT_NE(f, nullptr) << path;
    app->Call([&] { f->Type(text); });
  }
  std::string Typed(const std::string& path) {
    auto* f = Node(path) ? Node(path)->GetComponent<engine::ui::InputField>() : nullptr;
    return f ? f->text() : "<missing " + path + ">";
  }
  core::DataManager& dm() { return *core::DataManager::Instance; }

  std::string url;
  std::function<void(core::DataManagerDef&)> tuneData;
  std::function<void(engine::App&)> moreLongLived;
  engine::ManualClock clock;
  engine::MemoryPreferenceStore prefs;
  engine::ui::LayoutLibrary layouts;
  std::unique_ptr<engine::App> app;
  std::unique_ptr<engine::HttpClient> http;
  std::unique_ptr<engine::RecordingOsServices> os;
};

}  // namespace testsupport
