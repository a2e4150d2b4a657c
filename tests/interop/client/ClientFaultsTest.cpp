// Our Socket.IO client against misbehaving npm socket.io servers: pings, sizes, bad frames, closes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "InteropNames.h"

namespace {

using engine::Lifetime;
using engine::socketio::Status;

// Turns a braced list into the vector NodeServer takes, so a test can write its command-line
// options in place.
std::vector<std::string> Options(std::initializer_list<std::string> o) { return o; }

// Waits for an ack to "echo"; proves the connection still carries traffic both ways.
bool EchoWorks(Client& client, MainQueue& queue) {
  // An echo sent with an ack is answered through that ack and not as an "echo" event, so this
  // check doesn't disturb tests that count echo events. The handler refers to this local vector,
  // which PumpUntil keeps in scope for up to 5 s.
  std::vector<AckReply> replies;
  // A refused emit fails the check at once instead of waiting out the 5 s.
  if (client.Emit("echo", "ping?", [&](const AckReply& r) { replies.push_back(r); }) != EmitResult::Queued) return false;
  return PumpUntil(queue, [&] { return !replies.empty(); }, 5s) && replies[0].ok;
}

TEST(SocketIoFaults, PingsAreAnsweredAndKeepTheLink) {
  NodeServer server(Options({"--ping-interval", "100", "--ping-timeout", "100"}));
  // Declared before the client so that it is destroyed after it: Def stores the queue's address in
  // the client's settings.
  MainQueue queue;
  Client client(Def(queue, server.url()));
  // The client starts connecting when it is built, but what it reports waits in the queue until
  // the first pump, so a probe made on the next line still sees the first open.
  Probe probe(client);
  ASSERT_TRUE(PumpUntil(queue, [&] { return !probe.opens.empty(); }, 5s));
  // Fifteen ping rounds: a missing pong (or a ping of ours) would make the server close us.
  PumpFor(queue, 1500ms);
  EXPECT_TRUE(probe.closes.empty());
  EXPECT_TRUE(probe.errors.empty());
  // A client that was dropped and came back would pass the echo below; the count of opens rules
  // that out.
  EXPECT_EQ(probe.opens.size(), 1u);
  EXPECT_TRUE(EchoWorks(client, queue));
}

TEST(SocketIoFaults, ServerThatStopsAnsweringTimesOutAndIsReconnected) {
  NodeServer server(Options({"--ping-interval", "200", "--ping-timeout", "200"}));
  MainQueue queue;
  Client client(Def(queue, server.url()));
  Probe probe(client);
  ASSERT_TRUE(PumpUntil(queue, [&] { return !probe.opens.empty(); }, 5s));

  // The stopped process keeps its TCP connection, so no socket error announces the loss. The
  // client can notice it only by the missing pings.
  server.Pause();
  const auto paused = std::chrono::steady_clock::now();
  ASSERT_TRUE(PumpUntil(queue, [&] { return !probe.closes.empty(); }, 3s));
  EXPECT_EQ(probe.closes[0], "ping timeout");
  // A ping is due within 200 ms and may be 200 ms late, so the loss should show about 400 ms after
  // the last one. The rest, up to 1500 ms, is slack for a busy machine.
  EXPECT_LE(std::chrono::steady_clock::now() - paused, 1500ms);  // interval + time-out, not more
  // Retrying; the stopped server cannot finish a handshake.
  EXPECT_TRUE(client.state() == State::Disconnected || client.state() == State::Connecting);

  server.Resume();
  // An attempt begun during the pause may use up its 3 s connect limit and then the 200 ms delay
  // before the next one, so the wait is longer than the usual 5 s.
  ASSERT_TRUE(PumpUntil(queue, [&] { return probe.opens.size() == 2; }, 8s));
  EXPECT_TRUE(EchoWorks(client, queue));
}

// Only pings may extend the deadline. A client that restarted its timer on every message would
// never time out here, as one comes every 40 ms.
TEST(SocketIoFaults, OtherTrafficDoesNotHideADeadLink) {
  NodeServer server(Options({"--ping-interval", "300", "--ping-timeout", "200"}));
  MainQueue queue;
  Client client(Def(queue, server.url()));
  Probe probe(client);
  ASSERT_TRUE(PumpUntil(queue, [&] { return !probe.opens.empty(); }, 5s));

  client.Emit("test:stopPings", 40);  // pings stop, a message every 40 ms goes on
  ASSERT_TRUE(PumpUntil(queue, [&] { return !probe.closes.empty(); }, 3s));
  EXPECT_EQ(probe.closes[0], "ping timeout");
  // The deadline is about 300 + 200 = 500 ms, room for some twelve ticks at 40 ms. Asking for five
  // shows that messages really were arriving while the client gave up on the link.
  EXPECT_GE(probe.Res("tick").size(), 5u);
}

TEST(SocketIoFaults, OversizedEmitIsRefusedLocally) {
  NodeServer server(Options({"--max-payload", "200"}));
  MainQueue queue;
  Client client(Def(queue, server.url()));
  Probe probe(client);
  ASSERT_TRUE(PumpUntil(queue, [&] { return !probe.opens.empty(); }, 5s));
  // The limit comes from the server in the handshake, so it is read only after the open.
  EXPECT_EQ(client.maxPayload(), 200);

  std::vector<Json> echoes;
  auto sub = client.On("echo", [&](const Json& args) { echoes.push_back(args); });
  // 42["echo","xxx..."] is 13 bytes plus the text: exactly at the limit goes through.
  EXPECT_EQ(client.Emit("echo", std::string(187, 'x')), EmitResult::Queued);
  ASSERT_TRUE(PumpUntil(queue, [&] { return echoes.size() == 1; }, 5s));
  EXPECT_EQ(echoes[0][0].get<std::string>().size(), 187u);

  std::vector<AckReply> refused;
  // One more character makes 13 + 188 = 201 bytes, the first size over the limit.
  EXPECT_EQ(client.Emit("echo", std::string(188, 'x')), EmitResult::TooLarge);
  // A refused emit tells the caller twice: by its return value and, once the queue is pumped,
  // through the ack handler with ok false and a reason.
  EXPECT_EQ(client.Emit("echo", std::string(5000, 'x'), [&](const AckReply& r) { refused.push_back(r); }),
            EmitResult::TooLarge);
  ASSERT_TRUE(PumpUntil(queue, [&] { return !refused.empty(); }, 2s));
  EXPECT_FALSE(refused[0].ok);
  EXPECT_EQ(refused[0].error, "too large");
  EXPECT_TRUE(EchoWorks(client, queue));  // the server never saw it, so it did not drop us
  EXPECT_TRUE(probe.closes.empty());
}

// One client goes through the whole table, so each case also shows that the one before it left the
// client usable.
TEST(SocketIoFaults, MalformedFramesFromTheServerDoNotBreakUs) {
  struct Case {
    const char* name;
    Json frames;          // as room-server.js "test:raw" takes them
    const char* closeAs;  // nullptr: the connection stays
  };
  auto text = [](std::string t) { return Json{{"text", std::move(t)}}; };
  // The brackets balance, so this is well-formed JSON of 10000 characters behind the "42". A
  // parser that recursed once per level would go 5000 calls deep on it.
  const std::string deep = "42" + std::string(5000, '[') + std::string(5000, ']');
  // In the text frames the first digit is the engine packet type, 4 being a message, and the
  // second the Socket.IO type: 2 event, 3 ack, 5 binary event. So "43999[1]" is an ack with id
  // 999, "451-" announces one attachment and "4511-" eleven.
  const Case cases[] = {
      {"noop", {text("6")}, nullptr},
      {"unasked pong", {text("3")}, nullptr},
      {"upgrade", {text("5")}, nullptr},
      {"other namespace", {text("42/other,[\"res\",{\"ev\":\"x\"}]")}, nullptr},
      {"ack nobody waits for", {text("43999[1]")}, nullptr},
      {"second connect answer", {text("40{\"sid\":\"again\"}")}, nullptr},
      {"empty frame", {text("")}, "parse error"},
      {"unknown engine type", {text("9")}, "parse error"},
      {"not a digit", {text("hello")}, "parse error"},
      {"empty message", {text("4")}, "parse error"},
      {"unknown packet type", {text("48[]")}, "parse error"},
      {"event without payload", {text("42")}, "parse error"},
      {"event with object", {text("42{\"ev\":\"join\"}")}, "parse error"},
      {"event with empty array", {text("42[]")}, "parse error"},
      {"event with numeric name", {text("42[1]")}, "parse error"},
      {"reserved event name", {text("42[\"connect\"]")}, "parse error"},
      {"truncated JSON", {text("42[\"res\",{\"ev\":\"jo")}, "parse error"},
      {"ack without id", {text("43[]")}, "parse error"},
      {"ack id beyond 64 bits", {text("4399999999999999999999999[1]")}, "parse error"},
      {"second open packet", {text("0{\"sid\":\"x\"}")}, "parse error"},
      {"nesting 5000 deep", {text(deep)}, "parse error"},
      {"too many attachments", {text("4511-[\"bin\"]")}, "parse error"},
      {"binary frame out of the blue", {Json{{"binary", "AQID"}}}, "parse error"},
      {"text frame while attachments are due",
       {text("451-[\"bin\",{\"_placeholder\":true,\"num\":0}]"), text("42[\"res\",{}]")}, "parse error"},
      {"placeholder for a missing attachment",
       {text("451-[\"bin\",{\"_placeholder\":true,\"num\":3}]"), Json{{"binary", "AQID"}}}, "parse error"},
      {"invalid UTF-8 text frame", {Json{{"textBytes", "NDJbInJlcyIsIv8iXQ=="}}}, "transport error"},
      {"engine close packet", {text("1")}, "transport close"},
  };

  NodeServer server;
  MainQueue queue;
  auto def = Def(queue, server.url());
  // 21 of the cases end the connection. At 50 ms each the delays add up to about 1 s, against more
  // than 4 s with the 200 ms that Def sets.
  def.reconnectDelay = 50ms;
  Client client(def);
  Probe probe(client);
  ASSERT_TRUE(PumpUntil(queue, [&] { return probe.opens.size() == 1; }, 5s));

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The probe's lists grow through the whole run, so each case compares against the sizes they
    // had when it began.
    const auto opens = probe.opens.size();
    const auto closes = probe.closes.size();
    const auto res = probe.res.size();
    ASSERT_EQ(client.Emit("test:raw", c.frames), EmitResult::Queued);
    if (!c.closeAs) {
      // The round trip follows the raw frames, so a close they caused has time to show before the
      // closes are counted.
      ASSERT_TRUE(EchoWorks(client, queue));
      EXPECT_EQ(probe.closes.size(), closes);
    } else {
      ASSERT_TRUE(PumpUntil(queue, [&] { return probe.closes.size() == closes + 1; }, 5s));
      // rfind from position 0 is a prefix test: "parse error" followed by some detail passes, the
      // same words further inside the text do not. The full reason is printed on failure.
      EXPECT_EQ(probe.closes.back().rfind(c.closeAs, 0), 0u) << probe.closes.back();
      // The next case emits straight away and would get NotConnected if the client had not
      // reopened by then.
      ASSERT_TRUE(PumpUntil(queue, [&] { return probe.opens.size() == opens + 1; }, 5s));
    }
    EXPECT_EQ(probe.res.size(), res);  // nothing malformed reaches the handlers
  }
  EXPECT_TRUE(EchoWorks(client, queue));
}

TEST(SocketIoFaults, BinaryAttachmentsAreReadIntoTheArguments) {
  NodeServer server;
  MainQueue queue;
  Client client(Def(queue, server.url()));
  Probe probe(client);
  std::vector<Json> got;
  // Subscribed before the connection is up, so the handler is in place whenever the event comes.
  auto sub = client.On("bin", [&](const Json& args) { got.push_back(args); });
  ASSERT_TRUE(PumpUntil(queue, [&] { return !probe.opens.empty(); }, 5s));
  client.Emit("test:binary", Json::object());
  ASSERT_TRUE(PumpUntil(queue, [&] { return !got.empty(); }, 5s));
  using Bytes = std::vector<std::uint8_t>;
  // The event carries two arguments: a bare attachment, and an object with a second attachment
  // nested beside a plain number. Both placeholders must have been replaced by their bytes.
  ASSERT_EQ(got[0].size(), 2u);
  ASSERT_TRUE(got[0][0].is_binary());
  // get_binary returns a byte container that derives from the vector and adds a subtype. The cast
  // compares the bytes alone.
  EXPECT_EQ(static_cast<const Bytes&>(got[0][0].get_binary()), Bytes({1, 2, 3}));
  EXPECT_EQ(static_cast<const Bytes&>(got[0][1]["nested"].get_binary()), Bytes({250, 251}));
  EXPECT_EQ(got[0][1]["n"], 7);
  EXPECT_TRUE(EchoWorks(client, queue));
}

TEST(SocketIoFaults, ServerDisconnectAndConnectErrorAreFinal) {
  {
    NodeServer server;
    MainQueue queue;
    Client client(Def(queue, server.url()));
    Probe probe(client);
    ASSERT_TRUE(PumpUntil(queue, [&] { return !probe.opens.empty(); }, 5s));
    client.Emit("test:disconnect", Json::object());
    ASSERT_TRUE(PumpUntil(queue, [&] { return !probe.closes.empty(); }, 5s));
    EXPECT_EQ(probe.closes[0], "io server disconnect");
    // Nothing should happen in this time, so there is no condition to wait for; the pump has to
    // run its full length before the counts mean anything.
    PumpFor(queue, 1000ms);  // five reconnect delays
    EXPECT_EQ(probe.opens.size(), 1u);
    EXPECT_EQ(client.state(), State::Closed);
    client.Connect();  // only the app opens it again
    ASSERT_TRUE(PumpUntil(queue, [&] { return probe.opens.size() == 2; }, 5s));
  }
  {
    // Here the server turns the client down during the connect, so an error is reported and no
    // open. The outcome must be as final as a disconnect by the server.
    NodeServer server(Options({"--connect-error", "not welcome"}));
    MainQueue queue;
    Client client(Def(queue, server.url()));
    Probe probe(client);
    ASSERT_TRUE(PumpUntil(queue, [&] { return !probe.errors.empty(); }, 5s));
    EXPECT_EQ(probe.errors[0], "not welcome");
    PumpFor(queue, 1000ms);
    // Each further attempt would be refused too and add an error, so a count that stays at one
    // over five 200 ms delays shows that there was no retry.
    EXPECT_EQ(probe.errors.size(), 1u);
    EXPECT_TRUE(probe.opens.empty());
    EXPECT_EQ(client.state(), State::Closed);
  }
}

TEST(SocketIoFaults, CloseFromInsideAHandlerTellsTheRoomAndStaysClosed) {
  NodeServer server;
  MainQueue queue;
  Client alice(Def(queue, server.url()));
  Client bob(Def(queue, server.url()));
  Probe a(alice), b(bob);
  ASSERT_TRUE(PumpUntil(queue, [&] { return !a.opens.empty() && !b.opens.empty(); }, 5s));
  // Both clients join with the same lobbyId and a maxp of 2, which puts them in one room; bob's
  // payload differs only in the user id.
  const Json join = {{"userId", "u1"}, {"name", "A"}, {"lobbyId", "L9"}, {"maxp", 2}};
  alice.Emit("join", join);
  ASSERT_TRUE(PumpUntil(queue, [&] { return a.Res("join").size() == 1; }, 5s));
  Json bobJoin = join;
  bobJoin["userId"] = "u2";
  bob.Emit("join", bobJoin);
  ASSERT_TRUE(PumpUntil(queue, [&] { return b.Res("join").size() == 1; }, 5s));

  // The close comes while the client is still delivering an event to this very handler, so the
  // client must cope with being closed in the middle of its own callback.
  auto sub = alice.On("echo", [&](const Json&) { alice.Close(); });
  alice.Emit("echo", 1);
  ASSERT_TRUE(PumpUntil(queue, [&] { return !a.closes.empty(); }, 5s));
  EXPECT_EQ(a.closes[0], "io client disconnect");
  // The server saw a clean disconnect and told the room.
  ASSERT_TRUE(PumpUntil(queue, [&] { return b.Res("disconnect").size() == 1; }, 5s));
  EXPECT_EQ(b.Res("disconnect")[0]["data"]["userId"], "u1");

  std::vector<AckReply> dropped;
  // The emit fails at once with NotConnected, and the ack handler hears the same reason. The size
  // check after the pump shows that it runs exactly once.
  EXPECT_EQ(alice.Emit("echo", 2, [&](const AckReply& r) { dropped.push_back(r); }), EmitResult::NotConnected);
  PumpFor(queue, 1000ms);
  EXPECT_EQ(a.opens.size(), 1u);
  EXPECT_EQ(alice.state(), State::Closed);
  ASSERT_EQ(dropped.size(), 1u);
  EXPECT_EQ(dropped[0].error, "not connected");
}

TEST(SocketIoFaults, CloseRacingReconnectFromOtherThreadsEndsClosed) {
  auto server = std::make_unique<NodeServer>();
  // The client's address is fixed, so the second server has to come up on the port of the first.
  const int port = server->port();
  MainQueue queue;
  auto def = Def(queue, server->url());
  def.reconnectDelay = 5ms;
  Client client(def);
  // The probe's lists have no lock. They are touched only while this thread pumps the queue; the
  // other thread calls nothing but Connect and Close.
  Probe probe(client);
  ASSERT_TRUE(PumpUntil(queue, [&] { return !probe.opens.empty(); }, 5s));
  server->Kill();  // now it reconnects every few milliseconds
  ASSERT_TRUE(PumpUntil(queue, [&] { return !probe.closes.empty(); }, 5s));

  std::thread other([&] {
    // A fixed seed gives the same pauses on each run, from 0 to 2999 microseconds; only the thread
    // timing varies. Two hundred rounds at about 1.5 ms take some 0.3 s.
    std::mt19937 rng(7);
    for (int i = 0; i < 200; ++i) {
      client.Connect();
      std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
      // Each round ends with Close, so the last call the client gets from this thread is a Close,
      // and that one must win over an attempt still under way.
      client.Close();
    }
  });
  // Started while the other thread is at work, so that attempts can meet a dead port as well as a
  // live server.
  server = std::make_unique<NodeServer>(std::vector<std::string>{}, port);
  other.join();
  // Nothing was pumped during the race, so its reports are still queued. They are delivered first,
  // and only then is the number of opens taken as the baseline.
  PumpFor(queue, 300ms);
  const auto opens = probe.opens.size();
  PumpFor(queue, 500ms);
  EXPECT_EQ(probe.opens.size(), opens);  // nothing reopens after the last Close
  EXPECT_EQ(client.state(), State::Closed);
  // Closed must not mean worn out: after all those rounds a plain Connect still opens a session.
  client.Connect();
  ASSERT_TRUE(PumpUntil(queue, [&] { return probe.opens.size() == opens + 1; }, 5s));
}

TEST(SocketIoFaults, DestroyingAClientMidHandshakeIsPromptAndQuiet) {
  NodeServer server;
  server.Pause();  // TCP connects, nothing else ever answers
  MainQueue queue;
  // Taken before the client exists, so the limit below covers the 100 ms sleep and the destructor.
  // Def allows 3 s for a connect, so a destructor that waited out the handshake would exceed it.
  const auto start = std::chrono::steady_clock::now();
  {
    Client client(Def(queue, server.url()));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(client.state(), State::Connecting);
  }
  EXPECT_LE(std::chrono::steady_clock::now() - start, 3s);
  queue.Drain();  // what the client posted before it went runs against nothing, harmlessly
  server.Resume();
}

TEST(SocketIoFaults, AcknowledgementsExpireAndFailWithTheirSession) {
  auto server = std::make_unique<NodeServer>();
  MainQueue queue;
  auto def = Def(queue, server->url());
  def.ackExpiry = 300ms;
  Client client(def);
  Probe probe(client);
  ASSERT_TRUE(PumpUntil(queue, [&] { return !probe.opens.empty(); }, 5s));

  std::vector<AckReply> replies;
  const auto sent = std::chrono::steady_clock::now();
  client.Emit("noAck", 1, [&](const AckReply& r) { replies.push_back(r); });
  ASSERT_TRUE(PumpUntil(queue, [&] { return replies.size() == 1; }, 3s));
  // The clock starts before the emit, so the 300 ms expiry must have passed in full; 10 ms are
  // allowed for timer rounding.
  EXPECT_GE(std::chrono::steady_clock::now() - sent, 290ms);
  EXPECT_EQ(replies[0].error, "expired");

  // With half an hour to wait, expiry can't be what ends the second ack; only the lost session
  // can.
  def.ackExpiry = std::chrono::seconds(1800);
  Client patient(def);
  Probe p2(patient);
  ASSERT_TRUE(PumpUntil(queue, [&] { return !p2.opens.empty(); }, 5s));
  std::vector<AckReply> lost;
  patient.Emit("noAck", 1, [&](const AckReply& r) { lost.push_back(r); });
  // Gives the emit time to leave, so that the ack is pending on a live session when the server
  // dies.
  PumpFor(queue, 100ms);
  server->Kill();
  ASSERT_TRUE(PumpUntil(queue, [&] { return lost.size() == 1; }, 5s));
  EXPECT_EQ(lost[0].error, "disconnected");
  // The first client loses its session in the same kill. Its ack has already expired and must not
  // be failed a second time.
  EXPECT_EQ(replies.size(), 1u);  // each handler exactly once
}

TEST(SocketIoFaults, HandlersBoundToAnOwnerStopWithIt) {
  NodeServer server;
  MainQueue queue;
  Client client(Def(queue, server.url()));
  Probe probe(client);
  int heard = 0;
  auto owner = std::make_unique<Lifetime>();
  // No subscription is kept here: the handler's life is tied to the Lifetime object instead.
  client.On("echo", *owner, [&](const Json&) { ++heard; });
  ASSERT_TRUE(PumpUntil(queue, [&] { return !probe.opens.empty(); }, 5s));
  client.Emit("echo", 1);
  ASSERT_TRUE(PumpUntil(queue, [&] { return heard == 1; }, 5s));
  owner.reset();
  client.Emit("echo", 2);
  // This echo goes out after the second one on the same connection, so once its ack is back the
  // event for value 2 has had its chance to reach the handler.
  EXPECT_TRUE(EchoWorks(client, queue));
  PumpFor(queue, 100ms);
  EXPECT_EQ(heard, 1);
}

TEST(SocketIoFaults, InvalidAddressIsReportedOnce) {
  MainQueue queue;
  Client client(Def(queue, "ftp://127.0.0.1:1"));
  Probe probe(client);
  // The probe subscribes only after the client's constructor has returned, so the report has to
  // come later, through the queue, to be seen at all.
  ASSERT_TRUE(PumpUntil(queue, [&] { return !probe.errors.empty(); }, 2s));
  EXPECT_EQ(probe.errors[0], "invalid address: ftp://127.0.0.1:1");
  // More than two of the 200 ms delays: a client that retried a hopeless address would report it
  // again in this time.
  PumpFor(queue, 500ms);
  EXPECT_EQ(probe.errors.size(), 1u);
  EXPECT_EQ(client.state(), State::Closed);
}

// TLS: certificates made for this run; verification is on unless the CA is trusted.
class SocketIoTls : public ::testing::Test {
 protected:
  // Runs once for the whole suite, so the two RSA keys are generated only once. A failed assertion
  // here keeps the tests from running without certificates.
  static void SetUpTestSuite() {
    // mkdtemp writes the final name over the six X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char tmpl[] = "/tmp/vantrelo-tls-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    auto make = [](const std::string& name, const std::string& san) {
      // With -x509 the certificate signs itself, so the same .pem serves as the server's
      // certificate and as the CA file of a client that trusts it. -nodes leaves the key without a
      // passphrase, which nobody could type in here.
      const std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=vantrelo-test -keyout " +
                              dir_ + "/" + name + ".key -out " + dir_ + "/" + name + ".pem -addext subjectAltName=" +
                              san + " >/dev/null 2>&1";
      return std::system(cmd.c_str()) == 0;
    };
    ASSERT_TRUE(make("good", "IP:127.0.0.1,DNS:localhost"));
    ASSERT_TRUE(make("other", "DNS:other.test"));
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(dir_); }

  static std::string Path(const std::string& f) { return dir_ + "/" + f; }
  static inline std::string dir_;
};

TEST_F(SocketIoTls, VerifiesTheCertificateAndTheName) {
  NodeServer good(Options({"--tls", Path("good.pem"), Path("good.key")}));
  NodeServer other(Options({"--tls", Path("other.pem"), Path("other.key")}));
  struct Case {
    const char* name;
    std::string url;
    std::string caFile;
    bool opens;
  };
  const std::string goodPort = std::to_string(good.port());
  // The name mismatch case gives the client the other server's own certificate as CA. The issuer
  // is therefore accepted, and only the name is left to refuse the connection.
  const Case cases[] = {
      {"trusted, by address", "https://127.0.0.1:" + goodPort, Path("good.pem"), true},
      {"trusted, by name", "wss://localhost:" + goodPort, Path("good.pem"), true},
      {"unknown issuer", "https://127.0.0.1:" + goodPort, "", false},
      {"name mismatch", "https://127.0.0.1:" + std::to_string(other.port()), Path("other.pem"), false},
      {"plain client to a TLS server", "http://127.0.0.1:" + goodPort, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own queue, client and probe, so a late report from one can't count for
    // the next.
    MainQueue queue;
    auto def = Def(queue, c.url);
    def.caFile = c.caFile;
    Client client(def);
    Probe probe(client);
    // Waits for either outcome, so a wrong one fails at the checks below and not by running out
    // the 5 s.
    ASSERT_TRUE(PumpUntil(queue, [&] { return !probe.opens.empty() || !probe.errors.empty(); }, 5s));
    if (c.opens) {
      // gtest evaluates the streamed message only when the check fails, and then the list has a
      // first element.
      EXPECT_TRUE(probe.errors.empty()) << probe.errors[0];
      EXPECT_TRUE(EchoWorks(client, queue));
    } else {
      EXPECT_TRUE(probe.opens.empty());
      EXPECT_EQ(client.Emit("echo", 1), EmitResult::NotConnected);
    }
  }
}

}  // namespace
