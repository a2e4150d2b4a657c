// Our Socket.IO client against our own real-time server, run as a child process.
#include <gtest/gtest.h>

#include "InteropNames.h"

namespace {

#if defined(VANTRELO_OUR_SERVER)
// Port 0 is for the first start; a restart passes the port of the first server so that clients
// find it at the address they know. The pointer lets a test replace the server halfway.
std::unique_ptr<ChildServer> StartOurServer(int port = 0) {
  return std::make_unique<ChildServer>(
      std::vector<std::string>{VANTRELO_OUR_SERVER, "--port", std::to_string(port), "--quiet"},
      "listening on 127.0.0.1:");
}

// Both users name the same lobby, "T1", with a maxp of 2, so they meet in one room.
Json Join(const std::string& userId) {
  return Json{{"userId", userId}, {"name", "N" + userId}, {"balance", "10"}, {"lobbyId", "T1"},
              {"maxp", 2},        {"avtar", 0},          {"PPicture", ""},  {"token", "token-" + userId},
              {"waitingTime", 30}};
}

TEST(SocketIoOurServer, RoomsRelayLeaveAndReconnect) {
  auto server = StartOurServer();
  const int port = server->port();
  MainQueue queue;
  Client alice(Def(queue, "http://127.0.0.1:" + std::to_string(port)));
  Client bob(Def(queue, "http://127.0.0.1:" + std::to_string(port)));
  Probe a(alice), b(bob);
  ASSERT_TRUE(PumpUntil(queue, [&] { return !a.opens.empty() && !b.opens.empty(); }, 5s));

  alice.Emit("join", Join("u1"));
  ASSERT_TRUE(PumpUntil(queue, [&] { return a.Res("join").size() == 1; }, 5s));
  bob.Emit("join", Join("u2"));
  // Alice hears her own join and then bob's, so her second answer must name the same room as bob's
  // first.
  ASSERT_TRUE(PumpUntil(queue, [&] { return b.Res("join").size() == 1 && a.Res("join").size() == 2; }, 5s));
  const Json room = b.Res("join")[0]["data"]["roomName"];
  ASSERT_TRUE(room.is_string());
  EXPECT_EQ(a.Res("join")[1]["data"]["roomName"], room);
  EXPECT_EQ(b.Res("join")[0]["data"]["users"].size(), 2u);

  constexpr int kCount = 300;
  for (int i = 0; i < kCount; ++i) {
    alice.Emit("sendToRoom", Json{{"room", room}, {"ev", "seq"}, {"data", {{"n", i}}}});
  }
  bob.Emit("sendToRoom", Json{{"room", room}, {"ev", "CarromTurn"}, {"data", {{"turn", 1}}}});
  // Two senders run at once, so no order is expected between them; only alice's 300 messages must
  // reach bob in the order she sent them.
  ASSERT_TRUE(PumpUntil(queue, [&] { return b.Res("seq").size() == kCount && a.Res("CarromTurn").size() == 1; }, 10s));
  for (int i = 0; i < kCount; ++i) ASSERT_EQ(b.Res("seq")[static_cast<std::size_t>(i)]["data"]["n"], i);

  bob.Emit("leave", Json{{"room", room}});
  ASSERT_TRUE(PumpUntil(queue, [&] { return a.Res("leave").size() == 1; }, 5s));
  EXPECT_EQ(a.Res("leave")[0]["data"]["userId"], "u2");

  server->Kill();
  // Both closes are awaited before the restart, so that the second open of each client belongs to
  // the new server.
  ASSERT_TRUE(PumpUntil(queue, [&] { return a.closes.size() == 1 && b.closes.size() == 1; }, 5s));
  // The new server is created before the old object goes, which works only because Kill has
  // already ended its process.
  server = StartOurServer(port);
  ASSERT_TRUE(PumpUntil(queue, [&] { return a.opens.size() == 2 && b.opens.size() == 2; }, 5s));
  alice.Emit("join", Join("u1"));  // a new session: the room is joined afresh
  ASSERT_TRUE(PumpUntil(queue, [&] { return a.Res("join").size() == 3; }, 5s));
  // The probe still holds the two joins from before the kill, so the new answer is at index 2. It
  // lists one user: bob has reconnected but not joined again.
  EXPECT_EQ(a.Res("join")[2]["data"]["users"].size(), 1u);
}
#endif

#if defined(VANTRELO_SERVICE)
// The whole reference service: the Socket.IO endpoint shares the HTTP port.
std::unique_ptr<ChildServer> StartService(int port = 0) {
  return std::make_unique<ChildServer>(
      std::vector<std::string>{VANTRELO_SERVICE, "--port", std::to_string(port), "--db", ":memory:"},
      "vantrelo-server listening on 127.0.0.1:");
}

TEST(SocketIoOurServer, ServiceEndpointConnectsAndComesBack) {
  auto service = StartService();
  const int port = service->port();
  MainQueue queue;
  Client client(Def(queue, "http://127.0.0.1:" + std::to_string(port)));
  Probe probe(client);
  ASSERT_TRUE(PumpUntil(queue, [&] { return probe.opens.size() == 1; }, 5s));
  EXPECT_FALSE(probe.opens[0].empty());
  // Requests the service takes without a seat: it must keep the connection.
  EXPECT_EQ(client.Emit("associateUserId", Json{{"userId", "nobody"}, {"token", "wrong"}}), EmitResult::Queued);
  EXPECT_EQ(client.Emit("leave", Json{{"room", ""}}), EmitResult::Queued);
  // Time for the service to read both requests and, if it objected, for the close to arrive.
  PumpFor(queue, 300ms);
  EXPECT_TRUE(probe.closes.empty());

  service->Kill();
  ASSERT_TRUE(PumpUntil(queue, [&] { return probe.closes.size() == 1; }, 5s));
  service = StartService(port);
  // No call to Connect is needed: the client retries by itself every 200 ms until the service
  // answers on the old port.
  ASSERT_TRUE(PumpUntil(queue, [&] { return probe.opens.size() == 2; }, 5s));
}
#endif

}  // namespace
