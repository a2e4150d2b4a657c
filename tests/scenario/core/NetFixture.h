// A headless app with the real HTTP client, a memory store and a loopback server.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "AppFixture.h"
#include "testsupport/LoopbackServer.h"
#include "testsupport/PumpUntil.h"
#include "core/DataManager.h"
#include "core/WaitPanelManager.h"
#include "engine/net/http/HttpClient.h"
#include "engine/store/MemoryPreferenceStore.h"

namespace coretest {

// A 1x1 opaque red PNG.
inline std::string RedPixelPng() {
  static const unsigned char kBytes[] = {
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
      0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
      0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78,
      0xda, 0x63, 0xfc, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x05, 0x02, 0x00, 0x5f, 0xc8,
      0xf1, 0xd2, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  return std::string(reinterpret_cast<const char*>(kBytes), sizeof kBytes);
}

// A behaviour that only owns requests.
class Caller : public engine::Behaviour {};

struct NetFixture : AppFixture {
  LoopbackServer server;
  engine::MemoryPreferenceStore prefs;
  engine::HttpClient http{app.mainQueue()};
  core::DataManagerDef def;

  NetFixture() {
    def.prefs = &prefs;
    def.http = &http;
    def.url = server.Url("");
    def.profilePictureBase = server.Url("/assets/img/profile-picture/");
    Screen("Main", [this](engine::App& a) {
      a.CreateObject("Main");
      a.CreateObject("DataManager")->AddComponent<core::DataManager>(def);
      engine::GameObject* wait = a.CreateObject("WaitPanelManager");
      wait->CreateChild("panelObj")->SetActive(false);
      wait->AddComponent<core::WaitPanelManager>();
    });
    Screen("Other", [](engine::App& a) { a.CreateObject("Other"); });
  }

  void Start() {
    app.LoadScene("Main");
    Frame();
  }
  core::DataManager& dm() { return *core::DataManager::Instance; }
  core::Backend& backend() { return dm().backend(); }

  Caller* NewCaller(const char* name = "caller") {
    return app.CreateObject(name)->AddComponent<Caller>();
  }

  // Runs frames (answers are delivered in them) until done, for at most 5 s of real time.
  bool FramesUntil(const std::function<bool()>& done) {
    return testsupport::PumpUntil([&] { Frame(); }, done, 5);
  }
  // Runs frames until nothing is in flight or queued.
  bool Settle() {
    return FramesUntil([this] { return http.InFlight() == 0 && app.mainQueue().Pending() == 0; });
  }
};

}  // namespace coretest
