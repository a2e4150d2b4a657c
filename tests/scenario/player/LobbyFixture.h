// A signed-in headless lobby against the reference service in-process on loopback: real HTTP,
// a real SQLite file, the manual clock; the service's clock is the test's too.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <SQLiteCpp/SQLiteCpp.h>

#include "ServiceProcess.h"
#include "contract/NumberText.h"
#include "core/DataManager.h"
#include "core/WaitPanelManager.h"
#include "engine/net/http/HttpClient.h"
#include "engine/os/RecordingOsServices.h"
#include "engine/runtime/App.h"
#include "engine/store/MemoryPreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/Layout.h"
#include "lobby/LobbyScreens.h"
#include "lobby/MainMenuManager.h"
#include "server/Service.h"
#include "testsupport/LobbyClient.h"
#include "testsupport/TempDir.h"

namespace playertest {

namespace fs = std::filesystem;

class LobbyFixture : public ::testing::Test, protected testsupport::LobbyClient {
 protected:
  // Starts the service on a fresh file; `prepare` may write rows before it listens.
  void StartService(const std::function<void(SQLite::Database&)>& prepare = {}) {
    dir = testsupport::FreshTestFolder("vantrelo-player");
    server::ServiceDef def;
    def.dbPath = (dir / "service.db").string();
    def.sandbox = true;
    def.clock = [this] { return serviceNow.load(); };
    service = std::make_unique<server::Service>(def);
    if (prepare) {
      SQLite::Database db(def.dbPath, SQLite::OPEN_READWRITE);
      prepare(db);
    }
    service->Start();
    url = service->BaseUrl();
  }
  void TearDown() override {
    CloseClient();
    if (service) service->Stop();
    fs::remove_all(dir);
  }

  // A phone account signed in through the sandbox code; the device holds its token.
  void SignIn(const std::string& phone) {
    account = roomscenario::SignIn(url, "91" + phone);
    ASSERT_FALSE(account.token.empty());
    SignedInDevice(account.token, account.playerId, phone);
  }

  // The lobby with `panels`, its record and its first answers in.
  void OpenLobby(lobby::LobbyPanels panels) {
    MakeApp();
    LoadLobby(std::move(panels));
  }
  void LoadLobby(lobby::LobbyPanels panels) {
    tuneData = [this](core::DataManagerDef& d) {
      d.avatarFolder = engine::ui::AssetDir() / "Avatar";
      if (realPictures) return;
      // Avatars by name: what is drawn does not matter here, which one is shown does.
      d.loadPicture = [](const fs::path& file) {
        auto s = std::make_shared<engine::Sprite>();
        s->name = file.stem().string();
        return engine::SpriteRef(s);
      };
    };
    lobby::LobbyScreensDef def = ScreensDef();
    def.panels = std::move(panels);
    def.socialPages = socialPages;
    lobby::RegisterLobbyScreens(*app, def);
    app->LoadScene("Main");
    ASSERT_TRUE(Until([&] { return !dm().playerData._id.empty() && Settled(); }));
  }

  // Frames until done, for at most `seconds` of real time; the game clock stands still.
  bool Until(const std::function<bool()>& done, double seconds = 10) { return LobbyClient::Until(done, seconds, 0); }
  // Frames until every request has its answer handled.
  void Settle() { ASSERT_TRUE(Until([&] { return Settled(); })); }
  void Choose(const std::string& path, int option) {
    auto* d = Node(path) ? Node(path)->GetComponent<engine::ui::Dropdown>() : nullptr;
    ASSERT_NE(d, nullptr) << path;
    app->Call([&] { d->SetValue(option); });
  }

  // The service's own view of this player.
  nlohmann::json Profile() { return roomscenario::HttpGet(url + "/api/v1/players/profile", account.token).body["data"]; }
  nlohmann::json GetJson(const std::string& path) { return roomscenario::HttpGet(url + path, account.token).body; }

  lobby::MainMenuManager& menu() { return *lobby::MainMenuManager::Instance; }

  bool realPictures = false;  // files are read as the device would, not stood in for by name
  std::array<std::string, 4> socialPages;
  fs::path dir;
  std::unique_ptr<server::Service> service;
  std::atomic<std::int64_t> serviceNow{1798156800000};  // 2026-12-25T00:00:00Z
  roomscenario::Account account;
};

}  // namespace playertest
