// Two clients, the service and its real-time server: seats, the entry fee, repeats, the refund,
// a relayed room announcement and the carrom walk-over.
#include <gtest/gtest.h>

#include <cmath>

#include "FakeMatchPort.h"
#include "RoomClient.h"
#include "carrom/CarromSocketManager.h"
#include "carrom/OfflineGameManager.h"
#include "core/GameMoney.h"
#include "core/JoinPlayerData.h"

namespace roomscenario {
namespace {

using namespace std::chrono_literals;

// A paid two-seat carrom tournament of the seeded catalogue whose deduction the bonus covers.
std::optional<nlohmann::json> PaidCarrom(const std::string& base, const std::string& token) {
  const Answer a = HttpGet(base + "/api/v1/players/tournaments", token);
  if (!a.body.is_object() || !a.body["data"].is_array()) return std::nullopt;
  for (const auto& t : a.body["data"]) {
    // Reads a number or numeric text. A missing field gives 0 and so fails the tests for a
    // positive amount below.
    auto num = [&](const char* k) {
      const auto& v = t.value(k, nlohmann::json());
      return v.is_number() ? v.get<double>() : (v.is_string() ? std::atof(v.get<std::string>().c_str()) : 0.0);
    };
    // Both amounts must be above zero, or the fee checks would compare zero with zero and pass
    // even if nothing was charged.
    if (t.value("gameType", "") == "Carrom" && num("players") == 2 && num("betAmount") > 0 &&
        num("bonusAmountDeduction") > 0)
      return t;
  }
  return std::nullopt;
}

// Gives each test a fresh service, two signed-in players and one tournament to share. Clients and
// peers are locals of the test body, so they are gone before the fixture stops the service.
struct Rooms : ::testing::Test {
  std::unique_ptr<Service> service;
  Account a, b;
  nlohmann::json tournament;

  void SetUp() override {
    service = std::make_unique<Service>(VANTRELO_SERVER_BIN);
    // The skip is checked before ok(), because a skipped service has no port either and would
    // otherwise count as a failure.
    if (!service->skipped().empty()) GTEST_SKIP() << service->skipped();
    ASSERT_TRUE(service->ok()) << "the service did not start";
    a = SignIn(service->Url(), "919800000001");
    b = SignIn(service->Url(), "919800000002");
    // SignIn reports failure by an empty account, so the tokens are checked before anything uses
    // them.
    ASSERT_FALSE(a.token.empty());
    ASSERT_FALSE(b.token.empty());
    auto t = PaidCarrom(service->Url(), a.token);
    ASSERT_TRUE(t.has_value()) << "no paid two-seat carrom tournament with a bonus deduction in the seed";
    tournament = *t;
  }

  // The bonus is passed as text because it travels on the peer's command line and playerData keeps
  // it as a string. An unreadable wallet counts as "0".
  std::string Bonus(const Account& who) {
    auto w = ReadWallet(service->Url(), who.token);
    return w ? contract::DoubleText(w->bonus) : "0";
  }
  void StartPeer(ChildProcess& peer) {
    // The order of these arguments is the one the peer reads from argv: service, player id, token,
    // tournament, bonus.
    ASSERT_TRUE(peer.Start({VANTRELO_PEER_BIN, service->Url(), b.playerId, b.token, tournament.dump(), Bonus(b)}));
    ASSERT_TRUE(peer.WaitFor("connected", 10s));
  }
  // Reads the peer's state reports until one satisfies ok, passing over the earlier ones, such as
  // a room with one seat taken while two are awaited. The deadline is looked at between lines, and
  // a single wait may itself take 10 s, so a call can last close to 20 s.
  static std::optional<nlohmann::json> PeerState(ChildProcess& peer, const std::function<bool(const nlohmann::json&)>& ok) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < end) {
      auto line = peer.WaitFor("state ", 10s);
      if (!line) return std::nullopt;
      // Six characters are cut off, the length of "state " with its space.
      auto s = nlohmann::json::parse(line->substr(6), nullptr, false);
      if (ok(s)) return s;
    }
    return std::nullopt;
  }
};

// Rounds to two decimals, so differences of doubles can be compared as money: 4.999999 and 5 both
// become 5.
double Money(float v) { return std::round(v * 100) / 100; }

TEST_F(Rooms, SeatsFeeRepeatRefundRelayAndWalkOver) {
  // This reading is the baseline for the charge and for the refund, so it is taken before our
  // client joins.
  const auto before = ReadWallet(service->Url(), a.token);
  ASSERT_TRUE(before.has_value());

  ChildProcess peer;
  StartPeer(peer);
  peer.Send("join");
  // The peer must be seated before our client joins. That fixes the seats, 1 for b and 2 for a,
  // which the checks below rely on.
  ASSERT_TRUE(PeerState(peer, [](const nlohmann::json& s) { return s["playerNo"] == 1; })) << "peer not seated";

  RoomClient me(service->Url(), a, "Asha");
  ASSERT_TRUE(me.Until([&] { return me.Connected(); }));
  me.Enter(tournament, contract::DoubleText(before->bonus));
  // Two seats alone are not enough: the request for the fee may still be under way, and the wallet
  // read below would then show the old balance.
  ASSERT_TRUE(me.Until([&] { return me.dm().joinPlayerDatas.size() == 2 && me.Idle(); }));

  // Seats 1 and 2; our record at list position 1 because we sit in seat 2.
  EXPECT_EQ(me.dm().playerNo, 2);
  EXPECT_TRUE(me.dm().isTwoPlayer);
  ASSERT_EQ(me.dm().joinPlayerDatas[0].playerNo, 1);
  ASSERT_EQ(me.dm().joinPlayerDatas[1].playerNo, 2);
  EXPECT_EQ(me.dm().joinPlayerDatas[core::LocalPosition(2)].userId, a.playerId);
  EXPECT_EQ(me.dm().joinPlayerDatas[core::OpponentPosition(2)].userId, b.playerId);
  // The peer learns of the second player by its own connection, so its view is awaited separately
  // and then compared with ours.
  auto peerView = PeerState(peer, [](const nlohmann::json& s) { return s["seats"].size() == 2; });
  ASSERT_TRUE(peerView);
  EXPECT_EQ((*peerView)["playerNo"], 1);
  EXPECT_EQ((*peerView)["seats"][0], (nlohmann::json{b.playerId, 1}));
  EXPECT_EQ((*peerView)["seats"][1], (nlohmann::json{a.playerId, 2}));
  EXPECT_EQ((*peerView)["room"], me.sio().roomid);

  // The fee, split between bonus and main balance, taken once.
  const core::EntrySplit split = core::PlanEntry(me.dm().tourEntryMoney, me.dm().tourBonuseCutAmount,
                                                 contract::DoubleText(before->bonus));
  auto charged = ReadWallet(service->Url(), a.token);
  ASSERT_TRUE(charged);
  // The refund amounts of the split are also the amounts taken. If the bonus went from 50 to 45,
  // the left side is 5 and refundBonusAmount must be 5.
  EXPECT_DOUBLE_EQ(Money(static_cast<float>(before->bonus - charged->bonus)), Money(split.refundBonusAmount));
  // Deposit and winings are summed, so the check holds whichever of the two paid the main share.
  EXPECT_DOUBLE_EQ(Money(static_cast<float>(before->deposit + before->winings - charged->deposit - charged->winings)),
                   Money(split.refundDebitAmount));

  // A repeated join (the server answers with the room again) charges nothing.
  nlohmann::ordered_json again = {{"userId", a.playerId}, {"name", "Asha"}, {"balance", "0"},
                                  {"lobbyId", me.dm().tournamentID}, {"maxp", 2}, {"avtar", 0},
                                  {"PPicture", ""}, {"token", a.token}, {"waitingTime", 0}};
  const auto joinsBefore = me.sio().userdata;
  // Sent straight on the socket, past Joinroom, so the server gets a second join from a player who
  // already has a seat.
  me.socket().Emit("join", again);
  // The condition is never true, so this just runs frames for half a second and gives an unwanted
  // seat or charge time to show up.
  me.Until([&] { return false; }, 0.5);
  EXPECT_EQ(me.dm().joinPlayerDatas.size(), 2u);
  auto afterRepeat = ReadWallet(service->Url(), a.token);
  ASSERT_TRUE(afterRepeat);
  // Compared without rounding, since the wallet should not have been written between the two
  // readings.
  EXPECT_DOUBLE_EQ(afterRepeat->bonus, charged->bonus);
  EXPECT_DOUBLE_EQ(afterRepeat->deposit + afterRepeat->winings, charged->deposit + charged->winings);

  // A member cannot pose as the service: its relayed "join" seats nobody, whatever its form.
  peer.Send("relay-join \"2\"");
  // The same announcement again, with the room size as a number where the one before had it as
  // text.
  peer.Send("relay-join 2");
  me.Until([&] { return false; }, 0.5);
  // True is the expected answer for an id that holds no seat.
  EXPECT_TRUE(me.dm().CheckRoomUser("stranger"));
  EXPECT_EQ(me.dm().joinPlayerDatas.size(), 2u);

  // The refund gives back exactly the split.
  core::MainMenuUserRefund(me.dm());
  // The refund goes over HTTP, so the wallet is read after its reply has been handled.
  ASSERT_TRUE(me.Until([&] { return me.Idle(); }));
  auto refunded = ReadWallet(service->Url(), a.token);
  ASSERT_TRUE(refunded);
  EXPECT_DOUBLE_EQ(Money(static_cast<float>(refunded->bonus)), Money(static_cast<float>(before->bonus)));
  EXPECT_DOUBLE_EQ(Money(static_cast<float>(refunded->deposit + refunded->winings)),
                   Money(static_cast<float>(before->deposit + before->winings)));

  // The other player leaves during the carrom match: walk-over for us.
  carrom::test::FakeMatchPort port;
  // Outgoing match messages are dropped by the empty callback. The sender data is read from the
  // client at each call, so it follows the current seat and room.
  carrom::CarromSocketManager socket([](const std::string&, const nlohmann::ordered_json&) {}, [&] {
    return carrom::CarromSender{a.playerId, me.dm().tournamentID, me.dm().playerNo, me.sio().roomid};
  });
  carrom::OfflineGameManager match(port, socket);
  // A score other than zero shows that the walk-over keeps our points: 4 for us and 0 for the
  // player who left.
  match.player.score = 4;
  peer.Send("leave");
  ASSERT_TRUE(me.Until([&] { return socket.isOtherPlayLeft; })) << "no walk-over";
  EXPECT_EQ(socket.playerScoreCnt1, 4);
  EXPECT_EQ(socket.playerScoreCnt2, 0);
  EXPECT_EQ(port.winShown, 1);
  peer.Send("quit");
  EXPECT_TRUE(peer.WaitFor("bye", 5s));
}

}  // namespace
}  // namespace roomscenario

namespace roomscenario {
namespace {

TEST_F(Rooms, AJoinAskingForOneSeatStillGetsTheTournamentsRoomOfTwo) {
  // The lying client asks for a room of one ("maxp" 1) of a two-seat tournament.
  nlohmann::json lone = tournament;
  // The change is made on a copy. StartPeer sends the fixture's tournament, which must still say
  // two players.
  lone["players"] = 1;
  RoomClient me(service->Url(), a, "Asha");
  ASSERT_TRUE(me.Until([&] { return me.Connected(); }));
  me.Enter(lone, Bonus(a));
  ASSERT_TRUE(me.Until([&] { return !me.sio().roomid.empty(); })) << "not seated";
  // Text that is not JSON parses to a discarded value instead of throwing, so the next check fails
  // and prints it.
  const auto first = nlohmann::json::parse(me.sio().userdata, nullptr, false);
  ASSERT_TRUE(first.is_array() && !first.empty()) << me.sio().userdata;
  EXPECT_EQ(first[0]["maxp"], 2) << "the room's size is the tournament's";

  ChildProcess peer;
  StartPeer(peer);
  peer.Send("join");
  // In separate rooms each player would see one seat, so two seats already show that the peer
  // joined ours.
  auto view = PeerState(peer, [](const nlohmann::json& s) { return s["seats"].size() == 2; });
  ASSERT_TRUE(view) << "the other player found a room of its own";
  EXPECT_EQ((*view)["room"], me.sio().roomid);
  peer.Send("quit");
  EXPECT_TRUE(peer.WaitFor("bye", 5s));
}

}  // namespace
}  // namespace roomscenario
