// The fruit match on the room client: the other phone's scores arrive through the room's
// messages, ours go out through the relay, and the other seat leaving is a walk-over.
#include <gtest/gtest.h>

#include "RoomFixture.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "fruit/FruitGameManager.h"
#include "fruit/FruitRealtime.h"
#include "fruit/FruitWiring.h"

namespace {

using roomtest::RoomFixture;
using nlohmann::ordered_json;

struct FruitRoom {
  engine::ui::LayoutLibrary layouts;  // outlives the app of the room
  RoomFixture room;

  FruitRoom() {
    room.games.Register(fruit::FruitGame());
    room.Screen("Fruit", [this](engine::App& a) {
      ASSERT_NE(fruit::CreateFruitScreen(a, layouts, fruit::FruitConfigFromRealtime()), nullptr) << layouts.error();
    });
    room.Enter("Fruit");
    // We come first, the other player second: seats 1 and 2 of "room1".
    room.Server(RoomFixture::Join("room1", {RoomFixture::User("me")}));
    room.Server(RoomFixture::Join("room1", {RoomFixture::User("me"), RoomFixture::User("other")}));
    room.Frame();
    room.app.LoadScene("Fruit");
    room.Frame();
  }
  fruit::FruitGameManager& match() { return *fruit::FruitGameManager::Instance; }
  std::string Opponent() { return match().playerScoreTxt2 ? match().playerScoreTxt2->text : "<none>"; }
  static ordered_json Score(const std::string& from, int seat, int score, const std::string& ev = "FruitChangeData") {
    return RoomFixture::Res(ev, {{"PlayerID", from}, {"TournamentID", "t1"}, {"PlayerNo", seat}, {"Score", score},
                                 {"RoomId", "room1"}});
  }
};

TEST(FruitRoomTest, TheOtherPhonesScoresReachTheScreenAndOursGoToTheRoom) {
  FruitRoom f;
  ASSERT_EQ(f.room.dm().playerNo, 1);
  f.room.Server(FruitRoom::Score("other", 1, 7));
  f.room.Frame();
  EXPECT_EQ(f.Opponent(), "7");
  // The room echoes what we sent: it changes nothing.
  f.room.Server(FruitRoom::Score("me", 2, 99));
  f.room.Frame();
  EXPECT_EQ(f.Opponent(), "7");

  f.match().CurrentScoreManage(4);
  const auto sent = f.room.channel().Of("sendToRoom");
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back().arg.dump(),
            R"({"room":"room1","ev":"FruitChangeData","data":{"PlayerID":"me","TournamentID":"t1","PlayerNo":2,)"
            R"("Score":4,"RoomId":"room1"}})");

  f.room.Server(FruitRoom::Score("other", 1, 11, "FruitFinalScore"));
  f.room.Frame();
  EXPECT_EQ(f.Opponent(), "11");
  EXPECT_TRUE(f.match().otherFinalReceived());
}

TEST(FruitRoomTest, TheOtherSeatLeavingMidMatchIsAWalkOver) {
  FruitRoom f;
  f.match().CurrentScoreManage(2);
  f.room.Server(FruitRoom::Score("other", 1, 9));
  f.room.Run(1);
  EXPECT_FALSE(f.match().resultShown());
  f.room.Server(RoomFixture::Res("leave", {{"room", "room1"}, {"users", {RoomFixture::User("me")}}}));
  f.room.Frame();
  EXPECT_TRUE(f.match().resultShown());
  const auto result = f.match().TakeResult();
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(result->otherLeft);
  EXPECT_EQ(result->playerScore, 2);
}

}  // namespace
