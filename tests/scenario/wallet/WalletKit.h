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
#include "testsupport/LedgerChecks.h"
#include "testsupport/LobbyClient.h"

namespace wallet {

class WalletTest : public ::testing::Test, protected testsupport::LobbyClient {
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
    CloseClient();
    ExpectLedgerBalances();
    s.reset();
  }

  // Signs the phone up at the service and opens the lobby as a player who has been there before.
  void OpenLobby(const std::string& phone) {
    player = s->SignUp("91" + phone);
    ASSERT_FALSE(player.token.empty());
    SignedInDevice(player.token, player.id, phone);
    MakeApp();
    moreLongLived = [this](engine::App& a) {
      if (withRealtime) realtime::CreateRealtimeObjects(a, {url, os.get(), std::filesystem::temp_directory_path()});
    };
    lobby::LobbyScreensDef def = ScreensDef();
    def.rooms = lobby::RealtimeRoomPort();
    def.qrCode = [](const std::string& address) { return render::QrCodeSprite(address); };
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
    EXPECT_EQ(kit::QueryInt(db, testsupport::kKeptFiguresOffTheJournals), 0) << "balances or open entries off the journals";
  }

  bool withRealtime = true;  // the connection object and its payment notices
  bool connected = false;
  engine::Lifetime lifetime;
  std::unique_ptr<kit::Running> s;
  kit::Player player;
};

}  // namespace wallet
