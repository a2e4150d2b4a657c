// Started rooms that are short of players are offered to the service once: a lone player's
// "gameStart", or the second player leaving in the waiting room. What the service seats there
// hears the room's relays and departures and speaks to the players through the relay.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>

#include "LoopbackListener.h"
#include "RawPeer.h"
#include "realtime/RealtimeServer.h"

namespace realtime::test {
namespace {

using namespace std::chrono_literals;

class ShortRooms : public ::testing::Test {
 protected:
  void SetUp() override {
    Config config;
    config.messagesPerSecond = 0;
    config.shortRoomWindow = 600ms;
    Hooks hooks;
    hooks.checkToken = [](const std::string& user, const std::string& token) { return token == "token-" + user; };
    hooks.onShortRoom = [this](const ShortRoom& room, HostedVoice voice) -> HostedEar {
      std::lock_guard lock(mu_);
      offers_.push_back(room);
      voices_.push_back(std::move(voice));
      cv_.notify_all();
      return [this, name = room.room](const std::string& ev, const wire::Json& data) {
        std::lock_guard l(mu_);
        heard_.push_back({name, ev, data});
        cv_.notify_all();
      };
    };
    server_ = std::make_unique<RealtimeServer>(ioc_, config, hooks);
    listener_ = std::make_unique<LoopbackListener>(ioc_, *server_, 0);
    for (int i = 0; i < 2; ++i) threads_.emplace_back([this] { ioc_.run(); });
  }
  void TearDown() override {
    listener_->Stop();
    server_->Shutdown();
    ioc_.stop();
    for (auto& t : threads_) t.join();
  }

  std::unique_ptr<RawPeer> Joined(const std::string& user, const std::string& lobby, std::string* room = nullptr) {
    auto peer = std::make_unique<RawPeer>(listener_->port());
    EXPECT_TRUE(peer->Handshake());
    peer->Text(R"(42["join",{"userId":")" + user + R"(","lobbyId":")" + lobby + R"(","maxp":2,"token":"token-)" + user +
               R"("}])");
    auto list = peer->NextStartingWith(R"(42["res",{"ev":"join")");
    EXPECT_TRUE(list) << user;
    if (list && room) *room = wire::Json::parse(list->substr(2))[1]["data"]["roomName"].get<std::string>();
    return peer;
  }
  static void GameStart(RawPeer& peer, const std::string& room) {
    peer.Text(R"(42["gameStart",{"room":")" + room + R"(","lobbyId":"x","userId":"x"}])");
    EXPECT_TRUE(peer.NextStartingWith(R"(42["res",{"ev":"gameStart")")) << room;
  }
  bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 3s) {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, limit, done);
  }

  struct Heard {
    std::string room, ev;
    wire::Json data;
  };
  boost::asio::io_context ioc_;
  std::unique_ptr<RealtimeServer> server_;
  std::unique_ptr<LoopbackListener> listener_;
  std::vector<std::thread> threads_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<ShortRoom> offers_;
  std::vector<HostedVoice> voices_;
  std::vector<Heard> heard_;
};

TEST_F(ShortRooms, ALonePlayersStartIsOfferedOnceAndTheHostedPlayerHearsAndSpeaksInTheRoom) {
  std::string room;
  auto a = Joined("a", "solo", &room);
  GameStart(*a, room);
  ASSERT_TRUE(WaitFor([&] { return offers_.size() == 1; }));
  EXPECT_EQ(offers_[0].room, room);
  EXPECT_EQ(offers_[0].lobbyId, "solo");
  EXPECT_EQ(offers_[0].userIds, std::vector<std::string>{"a"});
  EXPECT_FALSE(offers_[0].afterDeparture);

  // The player's relay reaches the hosted ear; the hosted voice reaches the player.
  a->Text(R"(42["sendToRoom",{"room":")" + room + R"(","ev":"CarromStrikeAngelOff","data":{"PlayerNo":1}}])");
  ASSERT_TRUE(WaitFor([&] { return !heard_.empty(); }));
  EXPECT_EQ(heard_[0].ev, "CarromStrikeAngelOff");
  EXPECT_EQ(heard_[0].data["PlayerNo"], 1);
  HostedVoice voice;
  {
    std::lock_guard lock(mu_);
    voice = voices_[0];
  }
  EXPECT_TRUE(voice("CarromTurn", wire::Json{{"PlayerNo", 3}, {"RoomId", room}}));
  auto turn = a->NextStartingWith(R"(42["res",{"ev":"CarromTurn")");
  ASSERT_TRUE(turn);
  EXPECT_NE(turn->find(R"("PlayerNo":3)"), std::string::npos);

  // A second start offers nothing more; the player leaving is heard, and the room is gone.
  GameStart(*a, room);
  a->Text(R"(42["leave",{"room":")" + room + R"("}])");
  ASSERT_TRUE(WaitFor([&] { return heard_.size() == 2; }));
  EXPECT_EQ(heard_[1].ev, "leave");
  EXPECT_TRUE(heard_[1].data["users"].empty());
  std::lock_guard lock(mu_);
  EXPECT_EQ(offers_.size(), 1u);
  EXPECT_FALSE(voice("CarromTurn", wire::Json::object())) << "nobody left to speak to";
}

TEST_F(ShortRooms, AFullRoomIsOfferedOnlyWhenItsSecondPlayerLeavesInTheWaitingRoom) {
  // Left at once after the start: the one left gets the offer.
  std::string early;
  auto a = Joined("a", "pair", &early);
  auto b = Joined("b", "pair");
  GameStart(*a, early);
  ASSERT_TRUE(b->NextStartingWith(R"(42["res",{"ev":"gameStart")"));
  EXPECT_FALSE(WaitFor([&] { return !offers_.empty(); }, 200ms)) << "a full room is not short";
  b.reset();  // its connection drops
  ASSERT_TRUE(WaitFor([&] { return offers_.size() == 1; }));
  EXPECT_EQ(offers_[0].room, early);
  EXPECT_EQ(offers_[0].userIds, std::vector<std::string>{"a"});
  EXPECT_TRUE(offers_[0].afterDeparture);

  // Left once the match is under way: a walk-over for the one left, no offer.
  std::string late;
  auto c = Joined("c", "pair2", &late);
  auto d = Joined("d", "pair2");
  GameStart(*c, late);
  std::this_thread::sleep_for(800ms);
  d->Text(R"(42["leave",{"room":")" + late + R"("}])");
  ASSERT_TRUE(c->NextStartingWith(R"(42["res",{"ev":"leave")"));
  EXPECT_FALSE(WaitFor([&] { return offers_.size() > 1; }, 300ms));
}

}  // namespace
}  // namespace realtime::test
