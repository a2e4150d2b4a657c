// From a fresh profile to a carrom match and back, against the reference service on loopback:
// studio logo, splash, phone sign-in with code and passcode, lobby balances, tournament entry,
// the countdown, the waiting room, the carrom screen; and the low-balance, leave and alone variants.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <SQLiteCpp/SQLiteCpp.h>

#include "boardgames/MatchWinManager.h"
#include "boardgames/MatchWinWiring.h"
#include "ServiceProcess.h"
#include "carrom/CarromLayout.h"
#include "carrom/CarromScreen.h"
#include "contract/NumberText.h"
#include "core/DataManager.h"
#include "core/PrefKeys.h"
#include "core/WaitPanelManager.h"
#include "engine/net/http/HttpClient.h"
#include "engine/os/RecordingOsServices.h"
#include "engine/runtime/App.h"
#include "engine/store/MemoryPreferenceStore.h"
#include "engine/ui/Layout.h"
#include "lobby/LobbyScreens.h"
#include "lobby/MainMenuManager.h"
#include "lobby/RealtimeRooms.h"
#include "lobby/Tour_Data.h"
#include "lobby/TournamentLoadPanel.h"
#include "lobby/UiBinding.h"
#include "realtime/BotManager.h"
#include "carrom/CarromRealtime.h"
#include "realtime/RealtimeObjects.h"
#include "realtime/SocketIOChannel.h"
#include "realtime/TestSocketIO.h"
#include "server/Service.h"
#include "testsupport/LobbyClient.h"
#include "testsupport/TempDir.h"
#include "testsupport/TournamentRows.h"

namespace lobby {
namespace {

namespace fs = std::filesystem;

struct Tournament {
  const char* id;
  int betPaise;
  int bonusPaise;
  bool bot;
  int sort;
  double minutes = 3;  // match length
};

class Road : public ::testing::Test, protected testsupport::LobbyClient {
 protected:
  void SetUp() override {
    dir = testsupport::FreshTestFolder("vantrelo-road");
    server::ServiceDef def;
    def.dbPath = (dir / "service.db").string();
    def.sandbox = true;
    def.seed = true;
    def.waitSecondsOverride = 3;
    // Game time here runs ahead of the wall clock the service keeps: the match counts as begun
    // 2 s after the room's wait, not after the waiting room's real 5 s and a margin.
    def.settings.matchStartSeconds = 2;
    service = std::make_unique<server::Service>(def);
    fs::create_directories(dir / "bots");
    names = dir / "bots" / "names.json";
    std::ofstream(names) << R"({"Muslim":["Aamir"],"Christian":["Joseph"],"hindu":["Ravi"],"Marathi":["Sai"],"Tamil":["Arun"],"Bengali":["Bappa"]})";
  }
  void TearDown() override {
    CloseClient();
    if (service) service->Stop();
    fs::remove_all(dir);
  }
  // Catalogue rows the test needs, written before the service starts.
  void Catalogue(std::initializer_list<Tournament> rows) {
    {
      SQLite::Database db(dir / "service.db", SQLite::OPEN_READWRITE);
      // Only these rows; made at 00:59:56 within the hour, so a one-minute schedule reaches
      // zero 4 s after the top of the hour the client's clock is held at.
      db.exec("DELETE FROM tournaments");
      const std::int64_t now = 1767229196000;
      for (const auto& t : rows)
        testsupport::InsertTournament(db, {.id = t.id,
                                           .name = std::string("Carrom ") + t.id,
                                           .betPaise = t.betPaise,
                                           .bonusPaise = t.bonusPaise,
                                           .winnerRow = "[" + std::to_string(t.betPaise * 18 / 10) + "]",
                                           .minutes = t.minutes,
                                           .bot = t.bot,
                                           .sort = t.sort,
                                           .createdAt = now});
    }
    service->Start();
    url = service->BaseUrl();
    StartClient();
  }

  void StartClient() {
    games.Register(carrom::CarromGame());
    MakeApp();
    // The computer players' draws are the run's own; a test may fix the coin toss.
    moreLongLived = [this](engine::App& a) {
      realtime::RealtimeServices services{url, os.get(), dir, [this](int lo, int hi) {
                                            if (lo == 0 && hi == 1 && toss >= 0) return toss;
                                            return std::uniform_int_distribution<int>(lo, hi)(draws);
                                          }};
      services.games = &games;
      realtime::CreateRealtimeObjects(a, services);
    };
    LobbyScreensDef def = ScreensDef();
    def.stateLookupUrl = url + "/sandbox/geo";
    def.rooms = RealtimeRoomPort();
    // The schedule itself is the service's: its "join" answer carries the room's waiting time.
    RegisterLobbyScreens(*app, def);
    // The match screen as the program makes it: settings from the long-lived objects, messages
    // through the run's connection, the result panel over it.
    app->RegisterScene("Carrom", [this](engine::App& a) {
      carrom::CarromLayout layout;
      carrom::LoadCarromLayout(carrom::DefaultCarromLayoutPath(), layout);
      auto config = carrom::CarromConfigFromRealtime(std::move(layout));
      engine::GameObject* result = boardgames::CreateMatchWinPanel(a, layouts, boardgames::MatchWinHooksFromRealtime());
      if (result != nullptr) config.showResult = [result] { result->SetActive(true); };
      carrom::CreateCarromScreen(a, std::move(config));
    });
    app->LoadScene("Studio");
    // The connection opens on its own thread; its notice comes through the frame loop.
    auto* channel = app->FindRoot("SocketIO")->GetComponent<realtime::SocketIOChannel>();
    ASSERT_NE(channel, nullptr);
    channel->OnStatus(realtime::ChannelStatus::Open, lifetime, [this](const std::string&) { connected = true; });
  }

  // Blocking GET through the client's own HTTP client, pumping frames meanwhile.
  nlohmann::json Get(const std::string& path, const std::string& token = {}) {
    engine::HttpRequest r = engine::HttpRequest::Get(url + path);
    if (!token.empty()) r.headers.push_back({"Authorization", "Bearer " + token});
    std::optional<std::string> body;
    http->Send(r, [&](const engine::HttpResponse& a) { body = a.body; });
    EXPECT_TRUE(Until([&] { return body.has_value(); }));
    return nlohmann::json::parse(body.value_or("null"), nullptr, false);
  }
  // The wallet as the service reports it.
  nlohmann::json Wallet() { return Get("/api/v1/players/profile", prefs.GetString("token"))["data"]; }
  static std::string Num(const nlohmann::json& v) {
    return v.is_number() ? contract::DoubleText(v.get<double>()) : v.is_string() ? v.get<std::string>() : "";
  }

  // Studio logo, splash, phone sign-in with code and passcode, up to the lobby.
  void SignInToLobby(const std::string& phone) {
    EXPECT_EQ(app->sceneName(), "Studio");
    Frames(2.7);
    EXPECT_EQ(app->sceneName(), "Studio");
    Frames(0.2);
    EXPECT_EQ(app->sceneName(), "Splash");
    Frames(2.1);
    ASSERT_EQ(app->sceneName(), "Login");
    Press("Login/ludoSignFirstScreenObj/LoginButtonClick");
    Press("Login/mobileLoginScreenObj/MobileTickButtonClick");
    Type("Login/mobileLoginScreenObj/mobileInput", phone);
    Press("Login/mobileLoginScreenObj/Mobile_Number_Next_Button");
    ASSERT_TRUE(Until([&] { return Active("Login/otpScreenObj"); })) << Shown("Login/mobileLoginScreenObj/msgText");
    EXPECT_EQ(Shown("Login/mobileLoginScreenObj/msgText"), "You will recieve OTP code shortly.");
    const auto otp = Get("/dev/otp?phone=91" + phone);
    std::string code = otp.is_object() ? otp.value("code", std::string()) : std::string();
    if (code.empty() && otp.is_object() && otp.contains("data") && otp["data"].is_object())
      code = otp["data"].value("code", std::string());
    ASSERT_EQ(code.size(), 4u) << otp.dump();
    Type("Login/otpScreenObj/otpBoxInput", code);
    ASSERT_TRUE(Until([&] { return Active("Login/otpScreenObj/tickImageObj"); })) << Shown("Login/otpScreenObj/msgOtpTxt");
    EXPECT_EQ(prefs.GetString("mobilenumber"), phone);
    EXPECT_FALSE(prefs.GetString("token").empty());
    Press("Login/otpScreenObj/OTPNextButtonClick");
    ASSERT_TRUE(Active("Login/aboutTellScreenObj"));
    Type("Login/aboutTellScreenObj/nameInput", "Asha");
    Press("Login/aboutTellScreenObj/About_NextButtonClick");
    ASSERT_TRUE(Until([&] { return Active("Login/pinDialog"); }));
    EXPECT_EQ(Shown("Login/pinDialog/pinDialogTitle"), "SET PASSCODE");
    Type("Login/pinDialog/pinInputField", "4321");
    Press("Login/pinDialog/PinDialogButtonClick");
    ASSERT_TRUE(Until([&] { return Shown("Login/pinDialog/msgTextPin") == "Set Pin Successfully"; }))
        << Shown("Login/pinDialog/msgTextPin");
    ASSERT_TRUE(Until([&] { return app->sceneName() == "Main"; }));
    EXPECT_EQ(prefs.GetString("LoginValue"), "Y");
    // A fresh install's first lobby offers the referral code once; the player closes it.
    Frames(0.05);
    EXPECT_EQ(Shown("Main/parentObj/RefferalPanel/title"), "Referral code");
    Press("Main/parentObj/RefferalPanel/BackButtonClick");
    Frames(0.05);
    // The header shows the service's numbers.
    const auto w = Wallet();
    ASSERT_TRUE(Until([&] { return !dm().playerData.balance.empty() && !MainMenuManager::Instance->tournamentData.empty(); }));
    EXPECT_EQ(Shown("Main/header/Top_Wallet_ButtonClick/balanceTopTxt"), dm().playerData.balance);
    EXPECT_EQ(contract::ParseNumber(dm().playerData.deposit), contract::ParseNumber(Num(w["deposit"])));
    EXPECT_EQ(Shown("Main/header/loudLearTopTxt").rfind("Asha", 0), 0u) << Shown("Main/header/loudLearTopTxt");
    Press("Main/bottomPanel/Wallet");
    EXPECT_EQ(Shown("Main/accountPanel/accountBonusTxt"), "\u20B9 " + dm().playerData.bonus);
    // Home asks for the catalogue again; the cards are built from what has arrived.
    Press("Main/bottomPanel/Home");
    ASSERT_TRUE(Until([&] { return !MainMenuManager::Instance->tournamentData.empty(); }));
    ASSERT_TRUE(Until([&] { return connected; })) << "no real-time connection";
    // The lobby's maintenance check hands the computer players' pictures over.
    ASSERT_TRUE(Until([&] { return !realtime::BotManager::Instance->botUser_Profile_URL.empty(); }));
  }

  // Home asks for the catalogue afresh each time it opens: press only once the answer is in,
  // as a player does when the cards show.
  void OpenCarrom() {
    ASSERT_TRUE(Until([&] { return !MainMenuManager::Instance->tournamentData.empty(); })) << "no catalogue";
    Press("Main/homeView/GameButtonClick/Carrom");
    ASSERT_TRUE(Active("Main/tournamentSecondObj"));
    ASSERT_FALSE(MainMenuManager::Instance->tour_Datas.empty());
  }
  std::string Card(int i) { return "Main/tournamentSecondObj/cardRow/card" + std::to_string(i); }
  void EnterCard(int i) {
    Press(Card(i) + "/Tour_Second_PlayButtonClick");
    EXPECT_EQ(Shown(Card(i) + "/Tour_Second_PlayButtonClick/entryAmount"), "JOINED");
    ASSERT_TRUE(Until([&] { return dm().joinPlayerDatas.size() == 1; })) << "the service never seated the player";
  }
  // The second phone: its own account, its own process, the catalogue's first card in hand.
  void SecondPhone(const std::string& number, std::unique_ptr<roomscenario::ChildProcess>& phone) {
    const roomscenario::Account other = roomscenario::SignIn(url, number);
    ASSERT_FALSE(other.token.empty());
    const auto catalogue = Get("/api/v1/players/tournaments", other.token);
    ASSERT_TRUE(catalogue["data"].is_array() && !catalogue["data"].empty()) << catalogue.dump();
    auto p = std::make_unique<roomscenario::ChildProcess>();
    ASSERT_TRUE(p->Start({VANTRELO_PEER_BIN, url, other.playerId, other.token, catalogue["data"][0].dump(), "0"}));
    ASSERT_TRUE(p->WaitFor("connected", std::chrono::seconds(10)));
    phone = std::move(p);
  }
  // What the service says of the room's match: "waiting" until it counts as begun, then
  // "playing", then "paid".
  std::string RoomStatus() {
    engine::HttpRequest r = engine::HttpRequest::Form(url + "/api/v1/players/gamestatus",
                                                      {{"gameId", realtime::TestSocketIO::Instace->roomid}});
    r.headers.push_back({"Authorization", "Bearer " + prefs.GetString("token")});
    std::optional<std::string> body;
    http->Send(r, [&](const engine::HttpResponse& a) { body = a.body; });
    EXPECT_TRUE(testsupport::PumpUntil([&] { Frame(0); }, [&] { return body.has_value(); }, 10));
    const auto j = nlohmann::json::parse(body.value_or("null"), nullptr, false);
    return j.is_object() && j.contains("data") && j["data"].is_object() ? j["data"].value("status", "") : "";
  }
  double Deposit() { return contract::ParseNumber(Num(Wallet()["deposit"])).value_or(-1); }
  double Bonus() { return contract::ParseNumber(Num(Wallet()["bonus"])).value_or(-1); }

  fs::path dir, names;
  std::unique_ptr<server::Service> service;
  engine::Lifetime lifetime;
  bool connected = false;
  int toss = -1;  // the computer player's coin toss; -1: drawn
  std::mt19937 draws{7};
  realtime::GameRegistry games;
};

TEST_F(Road, PaidCardAloneWithComputerPlayersPlaysToTheResultAndBack) {
  // A match of 0.05 minutes: its clock runs out a few seconds after the board opens.
  Catalogue({{"paid", 1000, 100, true, 0, 0.05}});
  SignInToLobby("9800000101");
  const double depositBefore = Deposit(), bonusBefore = Bonus();
  const double winningsBefore = contract::ParseNumber(dm().playerData.winings).value_or(-1);
  OpenCarrom();
  EXPECT_EQ(Shown(Card(0) + "/Tour_Second_PlayButtonClick/entryAmount"), "\u20B9 10");
  EXPECT_EQ(Shown(Card(0) + "/playerAndWinnerTxt"), "2 Player \u20221 Winner");
  EXPECT_EQ(Shown(Card(0) + "/winningAmount"), "\u20B9 18");
  EnterCard(0);
  // The room's waiting time from the service now drives the first card's countdown.
  Frames(0.1);
  const std::string countdown = Shown(Card(0) + "/timeTxt");
  EXPECT_TRUE(countdown.size() == 10 && countdown.rfind("00 min 0", 0) == 0 && countdown[8] <= '4' && countdown[9] == 's')
      << countdown;
  EXPECT_EQ(Shown(Card(0) + "/gameTime"), "0.05 Min Game");
  // The fee: ₹1 from the bonus, ₹9 from the main balance.
  ASSERT_TRUE(Until([&] { return Deposit() == depositBefore - 9 && Bonus() == bonusBefore - 1; }))
      << Deposit() << " " << Bonus();
  // The countdown reaches zero on the manual clock; a computer opponent fills the room.
  ASSERT_TRUE(Until([&] { return TournamentLoadPanel::Instance != nullptr; }, 15));
  ASSERT_EQ(dm().joinPlayerDatas.size(), 2u);
  EXPECT_TRUE(realtime::BotManager::Instance->isConnectBot);
  Frames(0.1);
  const std::string room = "Main/parentObj/TournamentLoadPanel/";
  EXPECT_EQ(Shown(room + "winAmount"), "\u20B9 18");
  EXPECT_EQ(Shown(room + "player2Obj/slot1/name"), "Asha");
  EXPECT_EQ(Shown(room + "player2Obj/slot2/name"), dm().joinPlayerDatas[1].userName);
  EXPECT_EQ(Shown(room + "player2Obj/slot1/amount"), "10");
  EXPECT_EQ(Shown(room + "timeTxt").rfind("Starting.....0", 0), 0u) << Shown(room + "timeTxt");
  ASSERT_TRUE(Until([&] { return app->sceneName() == "Carrom"; }, 15));
  EXPECT_EQ(prefs.GetString("GameGetLinkData"), "none:Carrom");
  // Nobody scores before the clock ends: a tie, half the prize each.
  ASSERT_TRUE(Until([&] { return Active("MatchWinManager"); }, 20)) << "no result screen";
  EXPECT_EQ(Shown("MatchWinManager/rankTxtMain"), "Congratulations");
  EXPECT_EQ(Shown("MatchWinManager/wonTitleMain"), "YOU WON \u20B99");
  ASSERT_TRUE(Until([&] { return contract::ParseNumber(Num(Wallet()["winings"])) == winningsBefore + 9; }))
      << Wallet().dump();
  // Its home button leads back to the lobby, which shows what the service now reports.
  Press("MatchWinManager/HomeButtonClick");
  ASSERT_TRUE(Until([&] { return app->sceneName() == "Main"; }));
  EXPECT_TRUE(dm().tournamentID.empty());
  EXPECT_TRUE(realtime::TestSocketIO::Instace->roomid.empty());
  const auto w = Wallet();
  ASSERT_TRUE(Until([&] {
    return contract::ParseNumber(dm().playerData.winings) == contract::ParseNumber(Num(w["winings"])) &&
           contract::ParseNumber(dm().playerData.deposit) == contract::ParseNumber(Num(w["deposit"]));
  }));
  Frames(0.1);
  EXPECT_EQ(Shown("Main/header/Top_Wallet_ButtonClick/balanceTopTxt"), dm().playerData.balance);
  // The match is in the recent-games row.
  EXPECT_TRUE(Active("Main/homeView/recentObjs/recentBtn1"));
  EXPECT_FALSE(Active("Main/homeView/recentObjs/recentBtn2"));
  EXPECT_EQ(Shown("Main/homeView/recentObjs/recentBtn1/label"), "Carrom");
}

TEST_F(Road, OpponentLeavingMidMatchIsAWalkOverWonAndTheWayBack) {
  Catalogue({{"duel", 1000, 0, false, 0}});
  SignInToLobby("9800000104");
  const double winningsBefore = contract::ParseNumber(dm().playerData.winings).value_or(-1);
  std::unique_ptr<roomscenario::ChildProcess> phone;
  SecondPhone("919800000204", phone);
  ASSERT_NE(phone, nullptr);
  OpenCarrom();
  EnterCard(0);
  phone->Send("join");
  ASSERT_TRUE(Until([&] { return dm().joinPlayerDatas.size() == 2; })) << "the other phone was not seated";
  ASSERT_TRUE(Until([&] { return app->sceneName() == "Carrom"; }, 20));
  ASSERT_TRUE(Until([&] { return Node("Carrom/MenuButtonClick") != nullptr; }));
  // The other player leaves the room once the service holds the match begun (the clock of the
  // match stands still meanwhile): the match is won by walk-over.
  ASSERT_TRUE(testsupport::PumpUntil([&] { Frame(0); }, [&] { return RoomStatus() == "playing"; }, 15, 100));
  phone->Send("leave");
  ASSERT_TRUE(Until([&] { return Active("MatchWinManager"); }, 20)) << "no result screen after the walk-over";
  EXPECT_EQ(Shown("MatchWinManager/rankTxtMain"), "Congratulations");
  EXPECT_EQ(Shown("MatchWinManager/wonTitleMain"), "YOU WON \u20B918");
  EXPECT_EQ(Shown("MatchWinManager/rows/rowObj (1)/winTxt"), "Left");
  ASSERT_TRUE(Until([&] { return contract::ParseNumber(Num(Wallet()["winings"])) == winningsBefore + 18; }))
      << Wallet().dump();
  Press("MatchWinManager/HomeButtonClick");
  ASSERT_TRUE(Until([&] { return app->sceneName() == "Main"; }));
  const auto w = Wallet();
  ASSERT_TRUE(Until([&] { return contract::ParseNumber(dm().playerData.winings) == contract::ParseNumber(Num(w["winings"])); }));
  phone->Send("quit");
  phone->Stop();
}

TEST_F(Road, OpponentGoneFromTheWaitingRoomWithoutComputerPlayersIsRefunded) {
  Catalogue({{"duel", 1000, 0, false, 0}});
  SignInToLobby("9800000105");
  std::unique_ptr<roomscenario::ChildProcess> phone;
  SecondPhone("919800000205", phone);
  ASSERT_NE(phone, nullptr);
  const double before = Deposit();
  OpenCarrom();
  EnterCard(0);
  phone->Send("join");
  ASSERT_TRUE(Until([&] { return dm().joinPlayerDatas.size() == 2; })) << "the other phone was not seated";
  ASSERT_TRUE(Until([&] { return Deposit() == before - 10; })) << Deposit();
  ASSERT_TRUE(Until([&] { return TournamentLoadPanel::Instance != nullptr; }, 15));
  // The other player leaves during the start delay, which stands still until that has arrived.
  phone->Send("leave");
  ASSERT_TRUE(Until([&] { return dm().joinPlayerDatas.size() == 1; }, 10, 0)) << "no departure";
  ASSERT_NE(TournamentLoadPanel::Instance, nullptr);
  // At the hand-over a lone seat without computer players is refunded instead of played.
  ASSERT_TRUE(Until([&] { return Node("Main/parentObj/TournamentError") != nullptr; }, 15));
  Frames(0.1);
  EXPECT_EQ(app->sceneName(), "Main");
  EXPECT_EQ(TournamentLoadPanel::Instance, nullptr);
  EXPECT_TRUE(dm().tournamentID.empty());
  ASSERT_TRUE(Until([&] { return Deposit() == before; })) << Deposit();
  phone->Send("quit");
  phone->Stop();
}

// We sat second; the first player leaves in the waiting room and a computer player takes the
// room, moving first or second by its coin toss. Either way our name and picture are ours.
class RoadSecondSeatAlone : public Road, public ::testing::WithParamInterface<int> {};

TEST_P(RoadSecondSeatAlone, ComputerPlayerJoinsWithTheNamesOnTheirOwnSides) {
  const int toss = GetParam();
  Catalogue({{"duel", 1000, 0, true, 0}});
  SignInToLobby("98000001" + std::to_string(20 + toss));
  std::unique_ptr<roomscenario::ChildProcess> phone;
  SecondPhone("9198000002" + std::to_string(20 + toss), phone);
  ASSERT_NE(phone, nullptr);
  phone->Send("join");
  ASSERT_TRUE(phone->WaitFor("state {\"playerNo\":1", std::chrono::seconds(10))) << "the other phone was not seated";
  OpenCarrom();
  Press(Card(0) + "/Tour_Second_PlayButtonClick");
  ASSERT_TRUE(Until([&] { return dm().joinPlayerDatas.size() == 2; })) << "not seated beside the other phone";
  ASSERT_EQ(dm().playerNo, 2);
  ASSERT_TRUE(Until([&] { return TournamentLoadPanel::Instance != nullptr; }, 15));
  this->toss = toss;
  phone->Send("leave");
  ASSERT_TRUE(Until([&] { return dm().joinPlayerDatas.size() == 1; }, 10, 0)) << "no departure";
  EXPECT_EQ(dm().playerNo, 1);
  EXPECT_EQ(Shown("Main/parentObj/TournamentLoadPanel/player2Obj/slot1/name"), "Asha");
  ASSERT_TRUE(Until([&] { return app->sceneName() == "Carrom"; }, 20));
  ASSERT_TRUE(Until([&] { return Node("Carrom/playerNameView") != nullptr; }));
  Frames(0.1);
  ASSERT_EQ(dm().joinPlayerDatas.size(), 2u);
  // Toss 0 hands the computer the first move.
  EXPECT_EQ(dm().playerNo, toss == 0 ? 2 : 1);
  const core::JoinPlayerData& computer = dm().joinPlayerDatas[toss == 0 ? 0 : 1];
  EXPECT_EQ(dm().joinPlayerDatas[toss == 0 ? 1 : 0].userName, "Asha");
  EXPECT_EQ(Shown("Carrom/playerNameView"), "Asha");
  EXPECT_EQ(Shown("Carrom/opponentNameView"), carrom::OfflineGameManager::UserNameStringManage(computer.userName));
  phone->Send("quit");
  phone->Stop();
}

INSTANTIATE_TEST_SUITE_P(Toss, RoadSecondSeatAlone, ::testing::Values(0, 1));

TEST_F(Road, FreeCardLeftThroughTheInMatchMenuReturnsToTheLobby) {
  Catalogue({{"free", 0, 0, true, 0}});
  SignInToLobby("9800000103");
  const double depositBefore = Deposit();
  EXPECT_FALSE(Active("Main/homeView/recentObjs"));
  OpenCarrom();
  EXPECT_EQ(Shown(Card(0) + "/Tour_Second_PlayButtonClick/entryAmount"), "FREE");
  EnterCard(0);
  ASSERT_TRUE(Until([&] { return app->sceneName() == "Carrom"; }, 20));
  // Menu, lobby, then the confirming choice of the exit panel (made as the board starts).
  ASSERT_TRUE(Until([&] { return Node("Carrom/MenuButtonClick") != nullptr; }));
  Press("Carrom/MenuButtonClick");
  ASSERT_TRUE(Active("Carrom/menuScreenObj"));
  Press("Carrom/menuScreenObj/LobbyButtonClick");
  ASSERT_TRUE(Active("Carrom/exitPanel"));
  Press("Carrom/exitPanel/MenuSubButtonClick (1)");
  ASSERT_TRUE(Until([&] { return app->sceneName() == "Main"; }));
  EXPECT_TRUE(realtime::TestSocketIO::Instace->roomid.empty());
  EXPECT_EQ(Deposit(), depositBefore);
  // The tile of the recent row opens the same game's tournaments again.
  ASSERT_TRUE(Until([&] { return !MainMenuManager::Instance->tournamentData.empty(); }));
  ASSERT_TRUE(Active("Main/homeView/recentObjs/recentBtn1"));
  Press("Main/homeView/recentObjs/recentBtn1");
  EXPECT_TRUE(Active("Main/tournamentSecondObj"));
  EXPECT_EQ(Shown(Card(0) + "/Tour_Second_PlayButtonClick/entryAmount"), "FREE");
}

TEST_F(Road, LowBalanceLeaveWithRefundAndAloneWithoutComputerPlayers) {
  Catalogue({{"rich", 100000, 0, true, 0}, {"nobots", 1000, 0, false, 1}});
  SignInToLobby("9800000102");
  OpenCarrom();
  // ₹1000 is more than deposit plus winnings: the low-balance panel, nothing entered.
  Press(Card(0) + "/Tour_Second_PlayButtonClick");
  EXPECT_TRUE(Active("Main/parentObj/LowBalance"));
  EXPECT_TRUE(dm().tournamentID.empty());
  EXPECT_EQ(Shown("Main/parentObj/LowBalance/message"), "Insufficient balance. Add cash to join this tournament.");
  // Back gives the home tab again.
  Press("Main/parentObj/LowBalance/BackButtonClick");
  Frames(0.1);
  EXPECT_FALSE(Active("Main/tournamentSecondObj"));
  EXPECT_TRUE(Active("Main/homeView"));
  EXPECT_TRUE(MainMenuManager::Instance->screenObj.empty());
  ASSERT_TRUE(Until([&] { return !MainMenuManager::Instance->tournamentData.empty(); }));
  OpenCarrom();

  // Enter the second card, then leave it through the popup: the fee comes back.
  const double before = Deposit();
  Press("Main/tournamentSecondObj/tourRightBtn");
  EnterCard(1);
  ASSERT_TRUE(Until([&] { return Deposit() == before - 10; })) << Deposit();
  Press("Main/tournamentSecondObj/Tour_Second_BackButtonClick");
  ASSERT_TRUE(Active("Main/parentObj/LeaveTouramentPanel"));
  EXPECT_EQ(Shown("Main/parentObj/LeaveTouramentPanel/message"), "Are you sure you want to leave this tournament?");
  Press("Main/parentObj/LeaveTouramentPanel/LeaveButtonClick");
  ASSERT_TRUE(Until([&] { return Deposit() == before; })) << Deposit();
  EXPECT_TRUE(dm().tournamentID.empty());
  EXPECT_TRUE(Active("Main/homeView"));

  // Alone at zero without computer players: refund and the error panel.
  OpenCarrom();
  Press("Main/tournamentSecondObj/tourRightBtn");
  EnterCard(1);
  ASSERT_TRUE(Until([&] { return Deposit() == before - 10; })) << Deposit();
  ASSERT_TRUE(Until([&] { return Node("Main/parentObj/TournamentError") != nullptr; }, 15));
  EXPECT_TRUE(dm().tournamentID.empty());
  EXPECT_TRUE(dm().joinPlayerDatas.empty());
  ASSERT_TRUE(Until([&] { return Deposit() == before; })) << Deposit();
  Press("Main/parentObj/TournamentError/BackButtonClick");
  EXPECT_EQ(TournamentLoadPanel::Instance, nullptr);
}

}  // namespace
}  // namespace lobby
