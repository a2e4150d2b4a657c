// Our Socket.IO client against the npm socket.io server: events, acks, rooms, relay, reconnection.
#include <gtest/gtest.h>

#include "InteropNames.h"

namespace {

// Users with the same lobby land in one room, and maxp is 2, so two joins fill it. The name is
// derived from the id: "u1" becomes "Nu1".
Json JoinPayload(const std::string& userId, const std::string& lobby) {
  return Json{{"userId", userId}, {"name", "N" + userId}, {"balance", "10"}, {"lobbyId", lobby},
              {"maxp", 2},        {"avtar", 1},          {"PPicture", ""},  {"token", "t"},
              {"waitingTime", 30}};
}

// Keeps the server's order, so comparing with {"u1", "u2"} also checks who joined first. The
// answer must have "data" and "users", since operator[] on a const Json can't add a missing
// member. A user without an id shows up as an empty string.
std::vector<std::string> UserIds(const Json& res) {
  std::vector<std::string> ids;
  for (const auto& u : res["data"]["users"]) ids.push_back(u.value("userId", ""));
  return ids;
}

TEST(SocketIoInterop, ConnectsAndEmitsWithAndWithoutAck) {
  NodeServer server;
  MainQueue queue;
  Client client(Def(queue, server.url()));
  Probe probe(client);
  ASSERT_TRUE(PumpUntil(queue, [&] { return !probe.opens.empty(); }, 5s));
  EXPECT_FALSE(probe.opens[0].empty());  // the Socket.IO socket id
  EXPECT_EQ(client.state(), State::Connected);
  // The default of the npm server, as no --max-payload was given.
  EXPECT_EQ(client.maxPayload(), 1000000);

  // With an ack: the server answers with our own arguments; order of members is kept.
  Json arg = Json::object();
  // "z" goes in before "a" on purpose: a container that sorted its members would swap them. The
  // accented letter and the check mark take UTF-8 through both directions.
  arg["z"] = "último ✓";
  arg["a"] = Json::array({1, 2.5, nullptr, true});
  std::vector<AckReply> replies;
  // EmitArgs sends each element of the array as an argument of its own, here the object and the 7,
  // and the ack brings both back.
  EXPECT_EQ(client.EmitArgs("echo", Json::array({arg, 7}), [&](const AckReply& r) { replies.push_back(r); }),
            EmitResult::Queued);
  ASSERT_TRUE(PumpUntil(queue, [&] { return !replies.empty(); }, 5s));
  ASSERT_TRUE(replies[0].ok) << replies[0].error;
  EXPECT_EQ(replies[0].args, Json::array({arg, 7}));
  // Compares the text, where the order of members shows: it must still start with "z".
  EXPECT_EQ(replies[0].args[0].dump(), arg.dump());

  // Without an ack: the server emits "echo" back as an event.
  std::vector<Json> echoes;
  auto sub = client.On("echo", [&](const Json& args) { echoes.push_back(args); });
  EXPECT_EQ(client.Emit("echo", Json{{"n", 1}}), EmitResult::Queued);
  ASSERT_TRUE(PumpUntil(queue, [&] { return !echoes.empty(); }, 5s));
  // Emit sends its value as the single argument, and the handler gets the list of arguments, hence
  // an array of one.
  EXPECT_EQ(echoes[0], Json::array({Json{{"n", 1}}}));

  // A dropped subscription hears nothing more.
  sub.Reset();
  EXPECT_EQ(client.Emit("echo", Json{{"n", 2}}), EmitResult::Queued);
  std::vector<AckReply> after;
  // Sent last on the same connection, with an ack that adds no echo event. When its answer is in,
  // the event for n = 2 has had its turn and would have been counted.
  client.Emit("echo", 3, [&](const AckReply& r) { after.push_back(r); });
  ASSERT_TRUE(PumpUntil(queue, [&] { return !after.empty(); }, 5s));
  EXPECT_EQ(echoes.size(), 1u);

  // Reserved or empty names never leave the client; their ack hears why.
  std::vector<AckReply> refused;
  EXPECT_EQ(client.Emit("disconnect", 1, [&](const AckReply& r) { refused.push_back(r); }), EmitResult::Invalid);
  EXPECT_EQ(client.Emit("", 1), EmitResult::Invalid);
  ASSERT_TRUE(PumpUntil(queue, [&] { return !refused.empty(); }, 1s));
  EXPECT_FALSE(refused[0].ok);
  // Had the reserved name been sent, the server could have dropped the client; the connection must
  // be untouched by both refusals.
  EXPECT_TRUE(probe.closes.empty());
}

TEST(SocketIoInterop, RoomJoinRelayBothWaysAndLeave) {
  NodeServer server;
  MainQueue queue;
  Client alice(Def(queue, server.url()));
  Client bob(Def(queue, server.url()));
  Probe a(alice), b(bob);
  ASSERT_TRUE(PumpUntil(queue, [&] { return !a.opens.empty() && !b.opens.empty(); }, 5s));

  alice.Emit("associateUserId", Json{{"userId", "u1"}});
  alice.Emit("join", JoinPayload("u1", "L1"));
  ASSERT_TRUE(PumpUntil(queue, [&] { return a.Res("join").size() == 1; }, 5s));
  EXPECT_EQ(UserIds(a.Res("join")[0]), std::vector<std::string>({"u1"}));
  // The server chooses the room name, and every later message to the room has to quote it.
  const std::string room = a.Res("join")[0]["data"]["roomName"].get<std::string>();
  EXPECT_FALSE(room.empty());

  bob.Emit("join", JoinPayload("u2", "L1"));
  // Each join is announced to the whole room: alice has her own and bob's, bob has one.
  ASSERT_TRUE(PumpUntil(queue, [&] { return a.Res("join").size() == 2 && b.Res("join").size() == 1; }, 5s));
  EXPECT_EQ(UserIds(a.Res("join")[1]), std::vector<std::string>({"u1", "u2"}));
  EXPECT_EQ(UserIds(b.Res("join")[0]), std::vector<std::string>({"u1", "u2"}));
  EXPECT_EQ(b.Res("join")[0]["data"]["roomName"], room);
  EXPECT_EQ(b.Res("join")[0]["data"]["users"][1]["maxp"], 2);

  alice.Emit("gameStart", Json{{"room", room}, {"lobbyId", "L1"}, {"userId", "u1"}});
  ASSERT_TRUE(PumpUntil(queue, [&] { return b.Res("gameStart").size() == 1; }, 5s));
  EXPECT_EQ(b.Res("gameStart")[0]["data"]["users"].size(), 2u);

  // Relay both ways, with the data passed through unchanged.
  const Json shot = {{"playerNo", 1}, {"force", 0.75}, {"pos", {{"x", -1.25}, {"y", 3}}}};
  alice.Emit("sendToRoom", Json{{"room", room}, {"ev", "CarromStrikeForce"}, {"data", shot}});
  bob.Emit("sendToRoom", Json{{"room", room}, {"ev", "CarromTurn"}, {"data", {{"turn", 2}}}});
  ASSERT_TRUE(PumpUntil(queue, [&] { return b.Res("CarromStrikeForce").size() == 1 && a.Res("CarromTurn").size() == 1; }, 5s));
  EXPECT_EQ(b.Res("CarromStrikeForce")[0]["data"], shot);
  EXPECT_EQ(a.Res("CarromTurn")[0]["data"]["turn"], 2);

  // A thousand numbered messages arrive complete and in send order, at the peer and back at the sender.
  constexpr int kCount = 1000;
  for (int i = 0; i < kCount; ++i) {
    ASSERT_EQ(alice.Emit("sendToRoom", Json{{"room", room}, {"ev", "seq"}, {"data", {{"n", i}}}}), EmitResult::Queued);
  }
  // The relay also returns to its sender, so alice waits for her own thousand too. The counts are
  // printed if the time runs out.
  ASSERT_TRUE(PumpUntil(queue, [&] { return b.Res("seq").size() == kCount && a.Res("seq").size() == kCount; }, 20s))
      << "bob got " << b.Res("seq").size() << ", alice got " << a.Res("seq").size();
  // Res filters and copies the whole list on each call, so the results are fetched once and not a
  // thousand times inside the loop.
  const auto atBob = b.Res("seq");
  const auto atAlice = a.Res("seq");
  for (int i = 0; i < kCount; ++i) {
    ASSERT_EQ(atBob[static_cast<std::size_t>(i)]["data"]["n"], i);
    ASSERT_EQ(atAlice[static_cast<std::size_t>(i)]["data"]["n"], i);
  }

  // Leaving: the other member is told, and relays no longer reach the one who left.
  alice.Emit("leave", Json{{"room", room}});
  ASSERT_TRUE(PumpUntil(queue, [&] { return b.Res("leave").size() == 1; }, 5s));
  EXPECT_EQ(b.Res("leave")[0]["data"]["userId"], "u1");
  EXPECT_EQ(UserIds(b.Res("leave")[0]), std::vector<std::string>({"u2"}));
  bob.Emit("sendToRoom", Json{{"room", room}, {"ev", "after"}, {"data", {}}});
  // Bob's own copy proves that the server has done the relay. The 200 ms that follow give a stray
  // copy time to reach alice before her list is checked.
  ASSERT_TRUE(PumpUntil(queue, [&] { return b.Res("after").size() == 1; }, 5s));
  PumpFor(queue, 200ms);
  EXPECT_TRUE(a.Res("after").empty());
}

TEST(SocketIoInterop, KilledServerIsReconnectedAfterTheDelay) {
  auto server = std::make_unique<NodeServer>();
  const int port = server->port();
  MainQueue queue;
  Client client(Def(queue, server->url()));  // 200 ms reconnect delay
  Probe probe(client);
  ASSERT_TRUE(PumpUntil(queue, [&] { return probe.opens.size() == 1; }, 5s));

  server->Kill();
  ASSERT_TRUE(PumpUntil(queue, [&] { return probe.closes.size() == 1; }, 5s));
  // An emit without a connection is refused and not kept for the next session.
  EXPECT_EQ(client.Emit("echo", 1), EmitResult::NotConnected);
  // While it is down, attempts fail and are reported, and retried.
  ASSERT_TRUE(PumpUntil(queue, [&] { return probe.errors.size() >= 2; }, 5s));

  // The new server is built before the pointer lets go of the old object, so the port must already
  // be free: Kill has to come first.
  server = std::make_unique<NodeServer>(std::vector<std::string>{}, port);
  ASSERT_TRUE(PumpUntil(queue, [&] { return probe.opens.size() == 2; }, 5s));
  EXPECT_NE(probe.opens[0], probe.opens[1]);  // a new session
  std::vector<AckReply> replies;
  client.Emit("echo", "again", [&](const AckReply& r) { replies.push_back(r); });
  ASSERT_TRUE(PumpUntil(queue, [&] { return !replies.empty(); }, 5s));
  EXPECT_TRUE(replies[0].ok);
}

TEST(SocketIoInterop, ReconnectsFiveSecondsAfterALossByDefault) {
  auto server = std::make_unique<NodeServer>();
  const int port = server->port();
  MainQueue queue;
  auto def = Def(queue, server->url());
  // Def shortens the delay to 200 ms for the other tests. This puts back the value of an untouched
  // ClientDef, and the next line pins it to 5 s.
  def.reconnectDelay = engine::socketio::ClientDef{}.reconnectDelay;
  ASSERT_EQ(def.reconnectDelay, 5000ms);
  Client client(def);
  Probe probe(client);
  ASSERT_TRUE(PumpUntil(queue, [&] { return probe.opens.size() == 1; }, 5s));

  server->Kill();
  ASSERT_TRUE(PumpUntil(queue, [&] { return probe.closes.size() == 1; }, 5s));
  // Read after the close has been pumped, a little later than the real loss. The lower limit of
  // 4800 ms leaves 200 ms for that.
  const auto lost = std::chrono::steady_clock::now();
  // Up again well within the 5 s delay, so the first retry finds a server and no error is
  // reported. A failed first retry would push the next to about 10 s, past the 8 s limit.
  server = std::make_unique<NodeServer>(std::vector<std::string>{}, port);
  ASSERT_TRUE(PumpUntil(queue, [&] { return probe.opens.size() == 2; }, 10s));
  const auto waited = std::chrono::steady_clock::now() - lost;
  EXPECT_GE(waited, 4800ms);  // the fixed delay, not sooner
  EXPECT_LE(waited, 8000ms);  // and the first retry succeeds
  EXPECT_TRUE(probe.errors.empty());
}

}  // namespace
