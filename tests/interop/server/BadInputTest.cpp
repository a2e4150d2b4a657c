// Hostile and broken input against the real-time server: each offender is refused or dropped,
// while two bystanders sharing a room keep relaying.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>

#include "LoopbackListener.h"
#include "RawPeer.h"
#include "realtime/RealtimeServer.h"

namespace realtime::test {
namespace {

using namespace std::chrono_literals;

// Runs a real server on a loopback port and feeds it wrong input from short-lived peers, one
// mistake at a time. SetUp seats two peers in one room, and each test ends by sending a tagged
// relay through that room, so it sees both what the offender got and whether others were affected.
// The server runs on two threads of a shared io_context, while the test thread blocks in RawPeer
// calls that have time limits. TearDown has to release these parts in order, ending with the
// threads.
constexpr std::size_t kMaxPayload = 4096;

class BadInput : public ::testing::Test {
 protected:
  // The joins are strictly in turn: b asks only after a has its answer, so the user list in b's
  // answer must already hold both. A failed ASSERT here skips the test body, but TearDown still
  // runs.
  void SetUp() override {
    Config config;
    config.maxPayload = kMaxPayload;
    config.connectTimeout = 300ms;
    config.messagesPerSecond = 0;
    Hooks hooks;
    hooks.checkToken = [](const std::string& user, const std::string& token) { return token == "token-" + user; };
    server_ = std::make_unique<RealtimeServer>(ioc_, config, hooks);
    listener_ = std::make_unique<LoopbackListener>(ioc_, *server_, 0);
    for (int i = 0; i < 2; ++i) threads_.emplace_back([this] { ioc_.run(); });
    port_ = listener_->port();

    a_ = std::make_unique<RawPeer>(port_);
    b_ = std::make_unique<RawPeer>(port_);
    ASSERT_TRUE(a_->Handshake());
    ASSERT_TRUE(b_->Handshake());
    a_->Text(R"(42["join",{"userId":"a","lobbyId":"bad","maxp":2,"token":"token-a"}])");
    ASSERT_TRUE(a_->NextStartingWith("42[\"res\""));
    b_->Text(R"(42["join",{"userId":"b","lobbyId":"bad","maxp":2,"token":"token-b"}])");
    auto list = b_->NextStartingWith("42[\"res\"");
    ASSERT_TRUE(list);
    // Cutting off the two type digits "42" leaves the JSON array ["res",{...}], whose element 1
    // carries the data.
    const auto data = wire::Json::parse(list->substr(2))[1]["data"];
    room_ = data["roomName"].get<std::string>();
    ASSERT_EQ(data["users"].size(), 2u);
  }

  // The peers hang up first, then the listener and server are told to stop. ioc_.stop() makes
  // run() return in both threads, so the joins can finish. Destroying a thread that is still
  // joinable would end the whole process.
  void TearDown() override {
    a_.reset();
    b_.reset();
    listener_->Stop();
    server_->Shutdown();
    ioc_.stop();
    for (auto& t : threads_) t.join();
  }

  // The bystanders still relay to each other.
  void ExpectBystandersRelay(const std::string& tag) {
    // Room and tag are pasted into the JSON without escaping, so a tag must not contain quotes or
    // backslashes.
    a_->Text(R"(42["sendToRoom",{"room":")" + room_ + R"(","ev":"Alive","data":{"tag":")" + tag + R"("}}])");
    // Each call takes one "Alive" frame from b. The tag then shows that it belongs to this call
    // and is not left over from an earlier one.
    auto got = b_->NextStartingWith(R"(42["res",{"ev":"Alive")");
    ASSERT_TRUE(got) << tag;
    EXPECT_NE(got->find(tag), std::string::npos);
  }

  std::unique_ptr<RawPeer> Connected() {
    auto peer = std::make_unique<RawPeer>(port_);
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // The peer is returned even when the handshake failed.
    EXPECT_TRUE(peer->Handshake());
    return peer;
  }

  // Declared before the server and listener built on it, so it is destroyed after them.
  boost::asio::io_context ioc_;
  std::unique_ptr<RealtimeServer> server_;
  std::unique_ptr<LoopbackListener> listener_;
  std::vector<std::thread> threads_;
  unsigned short port_ = 0;
  std::unique_ptr<RawPeer> a_, b_;
  std::string room_;
};

struct Frame {
  std::string bytes;
  bool binary = false;
};

struct ClosingCase {
  const char* name;
  std::vector<Frame> frames;
};

// Nested(3) gives [[[]]]. At depth 200 that is 400 characters, far below kMaxPayload, so the
// nesting case is not a size case in disguise.
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST_F(BadInput, MalformedPacketsCloseOnlyTheOffender) {
  // In the attachment size case each binary frame has 4086 bytes and fits the 4096 limit alone;
  // only their sum of 8172 exceeds it. The literal "\x04" "abc" is split because a, b and c are
  // hex digits and would otherwise be read as part of the escape.
  const std::vector<ClosingCase> cases = {
      {"empty frame", {{""}}},
      {"unknown engine type", {{"9"}}},
      {"ping from the client", {{"2"}}},
      {"upgrade packet", {{"5"}}},
      {"unknown socket.io type", {{"47[\"x\"]"}}},
      {"non-JSON event", {{"42not json"}}},
      {"truncated JSON", {{"42[\"x\",{\"a\":"}}},
      {"event that is an object", {{"42{\"a\":1}"}}},
      {"empty event array", {{"42[]"}}},
      {"reserved event name", {{"42[\"disconnect\"]"}}},
      {"event name not a string", {{"42[{\"a\":1}]"}}},
      {"trailing garbage", {{"42[\"x\"]]"}}},
      {"nesting too deep", {{"42[\"x\"," + Nested(200) + "]"}}},
      {"ack id too large", {{"4299999999999999999[\"x\"]"}}},
      {"disconnect with a payload", {{"41{}"}}},
      {"connect error from a client", {{"44{\"message\":\"x\"}"}}},
      {"binary frame outside a packet", {{"\x04" "abc", true}}},
      {"too many attachments", {{"4511-[\"x\"]"}}},
      {"attachment count without dash", {{"451[\"x\"]"}}},
      {"text frame during attachments", {{"451-[\"x\",{\"_placeholder\":true,\"num\":0}]"}, {"42[\"x\"]"}}},
      {"attachments over the size limit",
       {{"452-[\"x\",{\"_placeholder\":true,\"num\":0},{\"_placeholder\":true,\"num\":1}]"},
        {std::string(kMaxPayload - 10, 'a'), true},
        {std::string(kMaxPayload - 10, 'b'), true}}},
      {"oversized frame", {{"42[\"sendToRoom\",{\"data\":\"" + std::string(kMaxPayload, 'x') + "\"}]"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh connection for each case, since the previous one has been closed by its own bad
    // frame.
    auto peer = Connected();
    for (const auto& f : c.frames) f.binary ? peer->Binary(f.bytes) : peer->Text(f.bytes);
    EXPECT_TRUE(peer->ClosedWithin(3s));
    ExpectBystandersRelay(c.name);
  }
}

TEST_F(BadInput, FirstPacketMustBeConnectInTime) {
  RawPeer early(port_);
  ASSERT_TRUE(early.Next());  // open packet
  early.Text(R"(42["join",{}])");
  EXPECT_TRUE(early.ClosedWithin(3s));

  RawPeer silent(port_);
  ASSERT_TRUE(silent.Next());
  EXPECT_TRUE(silent.ClosedWithin(3s));  // connect time-out is 300 ms here
  ExpectBystandersRelay("connect rules");
}

// The number after the packet type is the ack id: 428[...] is event 42 with id 8, answered by
// 438[...], and 4210[...] has id 10, answered by 4310[...]. Each request has its own id, and
// Next() takes the very next frame, so a missing, extra or swapped answer fails the test.
TEST_F(BadInput, RefusedRequestsKeepTheConnection) {
  auto peer = Connected();
  // An unknown namespace is answered, not fatal.
  peer->Text("40/admin,");
  EXPECT_EQ(peer->Next(), R"(44/admin,{"message":"Invalid namespace"})");
  // Binary data is read in full and refused.
  peer->Text(R"(451-7["sendToRoom",{"_placeholder":true,"num":0}])");
  peer->Binary("\x01\x02\x03");
  EXPECT_EQ(peer->Next(), R"(437[{"ok":false,"error":"binary data not accepted"}])");
  // Relay into a room we do not sit in, and a join with another player's token.
  peer->Text(R"(428["sendToRoom",{"room":")" + room_ + R"(","ev":"Intruder","data":{}}])");
  EXPECT_EQ(peer->Next(), R"(438[{"ok":false,"error":"not in room"}])");
  peer->Text(R"(429["join",{"userId":"c","lobbyId":"bad","maxp":2,"token":"token-a"}])");
  EXPECT_EQ(peer->Next(), R"(439[{"ok":false,"error":"bad token"}])");
  // Events as JSON text and unknown events; the peer still works afterwards.
  peer->Text(R"(4210["leave","{\"room\":\"\"}"])");
  EXPECT_EQ(peer->Next(), R"(4310[{"ok":true}])");
  peer->Text(R"(4211["whatever"])");
  EXPECT_EQ(peer->Next(), R"(4311[{"ok":false,"error":"unknown event"}])");
  peer->Text("6");  // noop
  peer->Text("3");  // pong nobody asked for
  peer->Text(R"(4212["associateUserId",{"userId":"c","token":"token-c"}])");
  // This also proves that the noop and the pong got no answer, as one would have arrived ahead of
  // this ack.
  EXPECT_EQ(peer->Next(), R"(4312[{"ok":true}])");
  EXPECT_FALSE(b_->NextStartingWith(R"(42["res",{"ev":"Intruder")", 200ms));
  ExpectBystandersRelay("refusals");
}

TEST_F(BadInput, UpgradeRequestsWithoutOurQueryGetA400) {
  // The flag says whether the WebSocket upgrade headers are sent. The last row has the right query
  // but no such headers, and must get 400 as well.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"/mgpio/?EIO=3&transport=websocket", true},
      {"/mgpio/?EIO=4&transport=polling", true},
      {"/mgpio/?EIO=4", true},
      {"/mgpio/", true},
      {"/mgpio/?EIO=4&transport=websocket&sid=abc", true},
      {"/mgpio/?EIO=4&transport=websocket", false},
  };
  for (const auto& [target, upgrade] : cases) {
    EXPECT_EQ(HttpStatus(port_, target, upgrade), 400) << target;
  }
  // The default target still opens, so the refusals above come from the requests and not from a
  // server that refuses everyone.
  EXPECT_TRUE(RawPeer(port_).Opened());
  ExpectBystandersRelay("http");
}

}  // namespace
}  // namespace realtime::test
