// The result panel with the real connection object, computer-player flags and money requests.
#include <gtest/gtest.h>

#include <memory>

#include "RoomFixture.h"
#include "boardgames/MatchWinManager.h"
#include "boardgames/MatchWinWiring.h"
#include "carrom/CarromSocketManager.h"
#include "core/GameMoney.h"
#include "core/PrefKeys.h"
#include "engine/net/http/PercentEncoding.h"
#include "engine/ui/Button.h"

namespace {

// Shows the result panel over the real room objects and a loopback server, so the tests see the
// actual request bodies and room messages. The fixture joins room1 as the second seat, sets the
// stakes and loads the "Carrom" scene with the panel in it. A test then writes scores into the
// socket object and activates the panel, which works out the result and sends the money requests.
// Scores therefore have to be set before the activation.
struct ResultRoom : roomtest::RoomFixture {
  engine::ui::LayoutLibrary layouts;
  std::unique_ptr<carrom::CarromSocketManager> socket = std::make_unique<carrom::CarromSocketManager>(nullptr, nullptr);

  ResultRoom() : RoomFixture(true) {
    // Both money calls get a success reply, so a test can wait for a known number of answers: two
    // after a tie, one after a loss.
    for (const char* path : {core::money::kCreditPath, core::money::kLeaderboardPath})
      server->Serve(path, {200, R"({"success":true,"data":{"ok":1}})", "application/json"});
    prefs.SetString(core::prefkey::kToken, "tok-abcdef");
    Enter();
    // Seated second in room1, without a fee so that only the result's requests go out.
    Server(Join("room1", {User("opp"), User("me")}));
    Frame();
    // With no picture address there is nothing to download, which keeps the request count to the
    // money calls.
    for (auto& seat : dm().joinPlayerDatas) seat.pPicture.clear();
    // Two entries of 10 against a prize of 18 leave a commission of 2, and a tie pays half the
    // prize, 9.
    dm().match().entryPaise = core::PaiseOf(10);
    dm().match().prizePaise = core::PaiseOf(18);
    Screen("Carrom", [this](engine::App& a) {
      a.CreateObject("Carrom");
      ASSERT_NE(boardgames::CreateMatchWinPanel(a, layouts, boardgames::MatchWinHooksFromRealtime()), nullptr);
    });
    app.LoadScene("Carrom");
    Frame();
  }
  const SeenRequest* Request(const std::string& target) {
    // The returned pointer looks into this stored copy, so the next call to Request invalidates
    // it; finish with one request before asking for another.
    seen = server->Seen();
    for (const auto& r : seen)
      if (r.target == target) return &r;
    return nullptr;
  }
  std::vector<SeenRequest> seen;
};

TEST(MatchWinRoom, TieCreditsHalfAndReportsTheRowsOverTheWire) {
  ResultRoom f;
  ASSERT_EQ(f.dm().playerNo, 2);
  // playerScoreCnt1 is our own score even though we sit second; the loss in the next test (2
  // against 5) depends on that.
  f.socket->playerScoreCnt1 = 9;
  f.socket->playerScoreCnt2 = 9;
  f.app.FindRoot(boardgames::kMatchWinRoot)->SetActive(true);
  ASSERT_TRUE(f.Answered(2));

  const SeenRequest* credit = f.Request(core::money::kCreditPath);
  ASSERT_NE(credit, nullptr);
  EXPECT_EQ(credit->body, engine::EncodePairs({{"amount", "9"},
                                               {"gameId", "room1"},
                                               {"note", "Win Carrom-room1"},
                                               {"logType", "won"},
                                               {"gameStatus", "WON"},
                                               {"tournamentId", "t1"},
                                               {"adminCommision", "2"}}));
  // The rows travel as JSON text inside one form field, our own row first, with whole amounts
  // written as 10.0.
  const std::string players =
      R"({"matchWinLeaderDatas":[)"
      R"({"userId":"me","userName":"Nme","lobbyId":"t1","roomName":"room1","entryAmount":10.0,"winAmount":9.0,)"
      R"("isBot":false,"gameName":"Carrom"},)"
      R"({"userId":"opp","userName":"Nopp","lobbyId":"t1","roomName":"room1","entryAmount":10.0,"winAmount":9.0,)"
      R"("isBot":false,"gameName":"Carrom"}]})";
  const SeenRequest* board = f.Request(core::money::kLeaderboardPath);
  ASSERT_NE(board, nullptr);
  // gameStatus is sent twice, "won" and then "tie". The pairs are a list, so both survive and
  // their order is part of the comparison.
  EXPECT_EQ(board->body, engine::EncodePairs({{"playerId", "me"},
                                              {"amountWon", "9"},
                                              {"tournamentId", "t1"},
                                              {"winner", "1"},
                                              {"gameId", "room1"},
                                              {"gameStatus", "won"},
                                              {"note", "Win Carrom-room1"},
                                              {"players", players},
                                              {"gameStatus", "tie"}}));
  EXPECT_EQ(f.dm().GetWonMoneyGame(), 9);
}

TEST(MatchWinRoom, LeavingSendsAnEmptyRoomAndClearsTheRoomAndComputerFlags) {
  ResultRoom f;
  // These flags and the play time get non-default values first, so the cleared values below prove
  // a reset.
  f.bots().isBotAvalible = true;
  f.bots().isConnectBot = true;
  f.sio().playTime = 5;
  f.socket->playerScoreCnt1 = 2;
  f.socket->playerScoreCnt2 = 5;
  f.app.FindRoot(boardgames::kMatchWinRoot)->SetActive(true);
  ASSERT_TRUE(f.Answered(1));  // a loss: the report only
  EXPECT_EQ(f.Request(core::money::kCreditPath), nullptr);

  auto* button = f.app.Find(std::string(boardgames::kMatchWinRoot) + "/HomeButtonClick");
  ASSERT_TRUE(button->GetComponent<engine::ui::Button>()->Press());
  const auto leaves = f.channel().Of("leave");
  ASSERT_EQ(leaves.size(), 1u);
  // The room id is emptied before the message is built, so "leave" goes out without a room name.
  EXPECT_EQ(leaves[0].arg.dump(), R"({"room":""})");
  EXPECT_EQ(f.sio().roomid, "");
  EXPECT_EQ(f.sio().userdata, "");
  EXPECT_EQ(f.sio().playTime, 0);
  EXPECT_FALSE(f.bots().isBotAvalible);
  EXPECT_FALSE(f.bots().isConnectBot);
  EXPECT_EQ(f.dm().tournamentID, "");
  EXPECT_TRUE(f.dm().joinPlayerDatas.empty());
  f.Frame();
  EXPECT_EQ(f.app.sceneName(), "Main");
}

}  // namespace
