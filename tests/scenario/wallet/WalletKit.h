// A signed-in headless lobby against the service in-process: presses, typing and texts through the
// screen tree, calls to the service as a second party, and the ledger check every test ends with.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "../server/ServerKit.h"
#include "contract/NumberText.h"
#include "core/DataManager.h"
#include "core/WaitPanelManager.h"
#include "engine/net/http/HttpClient.h"
#include "engine/os/RecordingOsServices.h"
#include "engine/runtime/App.h"
#include "engine/store/MemoryPreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "lobby/LobbyScreens.h"
#include "lobby/MainMenuManager.h"
#include "lobby/RealtimeRooms.h"
#include "realtime/RealtimeObjects.h"
#include "render/QrCode.h"
#include "realtime/SocketIOChannel.h"
#include "testsupport/PumpUntil.h"

namespace wallet {

class WalletTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Dates are shown in local time; the test reads them in UTC.
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    s = std::make_unique<kit::Running>(true, true);
    url = s->service().BaseUrl();
  }
  // A service of its own settings instead (before OpenLobby).
  void Restart(server::Settings settings) {
    s.reset();
    s = std::make_unique<kit::Running>(true, true, settings);
    url = s->service().BaseUrl();
  }
  void TearDown() override {
    app.reset();
    http.reset();
    ExpectLedgerBalances();
    s.reset();
  }

  // Signs the phone up at the service and opens the lobby as a player who has been there before.
  void OpenLobby(const std::string& phone) {
    player = s->SignUp("91" + phone);
    ASSERT_FALSE(player.token.empty());
    prefs.SetString("token", player.token);
    prefs.SetString("playerId", player.id);
    prefs.SetString("mobilenumber", phone);
    prefs.SetString("LoginValue", "Y");
    prefs.SetInt("OpenReffer", 1);  // the referral code was offered on an earlier start
    app = std::make_unique<engine::App>(clock);
    http = std::make_unique<engine::HttpClient>(app->mainQueue());
    os = std::make_unique<engine::RecordingOsServices>(app->mainQueue());
    lobby::LobbyScreensDef def;
    def.layouts = &layouts;
    def.os = os.get();
    def.longLived = [this](engine::App& a) {
      if (core::DataManager::Instance == nullptr) {
        core::DataManagerDef d;
        d.prefs = &prefs;
        d.http = http.get();
        d.url = url;
        a.CreateObject("DataManager")->AddComponent<core::DataManager>(d);
        engine::GameObject* wait = a.CreateObject("WaitPanelManager");
        wait->CreateChild("panelObj")->SetActive(false);
        wait->AddComponent<core::WaitPanelManager>();
      }
      if (withRealtime) realtime::CreateRealtimeObjects(a, {url, os.get(), std::filesystem::temp_directory_path()});
    };
    def.rooms = lobby::RealtimeRoomPort();
    def.qrCode = [](const std::string& address) { return render::QrCodeSprite(address); };
    def.secondsOfDay = [] { return 12 * 3600; };
    lobby::RegisterLobbyScreens(*app, def);
    app->LoadScene("Main");
    if (withRealtime) {
      auto* holder = app->FindRoot("SocketIO");
      ASSERT_NE(holder, nullptr);
      auto* channel = holder->GetComponent<realtime::SocketIOChannel>();
      ASSERT_NE(channel, nullptr);
      channel->OnStatus(realtime::ChannelStatus::Open, lifetime, [this](const std::string&) { connected = true; });
      ASSERT_TRUE(Until([&] { return connected; })) << "no real-time connection";
    }
    ASSERT_TRUE(Until([&] { return !dm().playerData.balance.empty(); })) << "the lobby never had the record";
  }

  void Frame(double step = 1.0 / 60) {
    clock.Advance(step);
    app->Frame();
  }
  // Bounded generously: a loaded machine answers late, and a late answer is not a fault here.
  bool Until(const std::function<bool()>& done, double seconds = 30) {
    return testsupport::PumpUntil([&] { Frame(); }, done, seconds);
  }
  void Frames(double gameSeconds) {
    for (double t = 0; t < gameSeconds; t += 1.0 / 60) Frame();
  }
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
  void Type(const std::string& path, const std::string& text) {
    auto* f = Node(path) ? Node(path)->GetComponent<engine::ui::InputField>() : nullptr;
    ASSERT_NE(f, nullptr) << path;
    app->Call([&] { f->Type(text); });
  }
  std::string Field(const std::string& path) {
    auto* f = Node(path) ? Node(path)->GetComponent<engine::ui::InputField>() : nullptr;
    return f ? f->text() : "<missing " + path + ">";
  }
  core::DataManager& dm() { return *core::DataManager::Instance; }
  lobby::MainMenuManager& menu() { return *lobby::MainMenuManager::Instance; }

  // The service as another party sees it (dev endpoints, a second device).
  kit::Client& service() { return s->client(); }
  nlohmann::json Profile() { return service().Get("/api/v1/players/profile", player.token).data(); }
  double Money(const char* pocket) {
    const auto v = Profile()[pocket];
    return v.is_number() ? v.get<double>() : -1;
  }
  // Winnings of one match against a computer player, claimed as the room's credit.
  void WinMatch(const std::string& room) {
    std::string quick;
    const auto catalogue = service().Get("/api/v1/players/tournaments", player.token);
    for (const auto& row : catalogue.data())
      if (row["name"] == "Carrom Quick") quick = row["_id"];
    ASSERT_FALSE(quick.empty());
    s->Seat(room, quick, player);
    ASSERT_TRUE(service().PostForm("/api/v1/players/debit", {{"amount", "10"}, {"gameId", room}, {"note", "Carrom Play"},
                                                             {"logType", "join"}}, player.token).success());
    ASSERT_TRUE(service().PostForm("/api/v1/players/credit", {{"amount", "18"}, {"gameId", room}, {"note", "Carrom Won"},
                                                              {"logType", "won"}, {"gameStatus", "WON"},
                                                              {"tournamentId", quick}, {"adminCommision", "2"}},
                                   player.token).success());
    // Alone where computer players are allowed: paid once the room's match has begun.
    s->Advance(8000);
    s->service().SettleDue();
  }

  // Every journal sums to zero and so does the whole ledger; no pocket of a player is below zero.
  void ExpectLedgerBalances() {
    if (!s) return;
    const auto& db = s->dbFile();
    EXPECT_EQ(kit::QueryInt(db, "SELECT COALESCE(SUM(amount), 0) FROM postings"), 0);
    EXPECT_EQ(kit::QueryInt(db, "SELECT COUNT(*) FROM (SELECT journal_id FROM postings GROUP BY journal_id"
                                " HAVING SUM(amount) != 0)"), 0);
    EXPECT_EQ(kit::QueryInt(db, "SELECT COUNT(*) FROM (SELECT account FROM postings WHERE account LIKE 'player:%'"
                                " GROUP BY account HAVING SUM(amount) < 0)"), 0);
  }

  bool withRealtime = true;  // the connection object and its payment notices
  bool connected = false;
  engine::Lifetime lifetime;
  std::unique_ptr<kit::Running> s;
  std::string url;
  kit::Player player;
  engine::ManualClock clock;
  engine::MemoryPreferenceStore prefs;
  engine::ui::LayoutLibrary layouts;
  std::unique_ptr<engine::App> app;
  std::unique_ptr<engine::HttpClient> http;
  std::unique_ptr<engine::RecordingOsServices> os;
};

}  // namespace wallet
