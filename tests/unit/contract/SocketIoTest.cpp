// The shared Socket.IO codec on good and hostile input, from either side of the connection.
#include "contract/SocketIo.h"

#include <gtest/gtest.h>

namespace contract::socketio {
namespace {

// One packet and the fields it must split into.
struct GoodCase {
  const char* text;
  PacketType type;
  const char* nsp;
  // Empty means no id was sent, which differs from id 0: "30[]" is an ack for id 0.
  std::optional<std::uint64_t> ackId;
  int attachments;
  const char* data;  // JSON as written back, nullptr when absent
};

TEST(SocketPacket, ParsesEveryWellFormedShape) {
  // The fields follow in a fixed order: type digit, attachment count with a dash, namespace with a
  // comma, ack id, JSON. So "510-/a,3[\"x\"]" is type 5, ten attachments, namespace /a, id 3. That
  // case has no placeholders and still parses, because matching them to attachments is left to
  // FillPlaceholders.
  const GoodCase cases[] = {
      {"0", PacketType::Connect, "/", {}, 0, nullptr},
      {"0{\"sid\":\"abc\"}", PacketType::Connect, "/", {}, 0, "{\"sid\":\"abc\"}"},
      {"0/admin,", PacketType::Connect, "/admin", {}, 0, nullptr},
      {"1", PacketType::Disconnect, "/", {}, 0, nullptr},
      {"2[\"res\",{\"ev\":\"join\",\"a\":1}]", PacketType::Event, "/", {}, 0, "[\"res\",{\"ev\":\"join\",\"a\":1}]"},
      {"212[\"x\"]", PacketType::Event, "/", 12, 0, "[\"x\"]"},
      {"2/admin,7[\"x\",1]", PacketType::Event, "/admin", 7, 0, "[\"x\",1]"},
      {"30[]", PacketType::Ack, "/", 0, 0, "[]"},
      {"39007199254740991[1]", PacketType::Ack, "/", kMaxAckId, 0, "[1]"},
      {"4{\"message\":\"no\"}", PacketType::ConnectError, "/", {}, 0, "{\"message\":\"no\"}"},
      {"4\"no\"", PacketType::ConnectError, "/", {}, 0, "\"no\""},
      {"52-[\"b\",{\"_placeholder\":true,\"num\":0},{\"_placeholder\":true,\"num\":1}]", PacketType::BinaryEvent, "/",
       {}, 2, "[\"b\",{\"_placeholder\":true,\"num\":0},{\"_placeholder\":true,\"num\":1}]"},
      {"510-/a,3[\"x\"]", PacketType::BinaryEvent, "/a", 3, 10, "[\"x\"]"},
      {"61-3[{\"_placeholder\":true,\"num\":0}]", PacketType::BinaryAck, "/", 3, 1,
       "[{\"_placeholder\":true,\"num\":0}]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto p = ParsePacket(c.text);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->type, c.type);
    EXPECT_EQ(p->nsp, c.nsp);
    EXPECT_EQ(p->ackId, c.ackId);
    EXPECT_EQ(p->attachments, c.attachments);
    EXPECT_EQ(p->hasData, c.data != nullptr);
    if (c.data) {
      // Compared as text, so the members must also come back in the order they arrived.
      EXPECT_EQ(Dump(p->data), c.data);
    }
  }
}

TEST(SocketPacket, RefusesMalformedPackets) {
  // With its slash the name is one character longer than kMaxNamespaceLength.
  const std::string longNsp = "2/" + std::string(kMaxNamespaceLength, 'n') + ",[\"x\"]";
  // Several cases sit right beside an accepted one: eleven attachments against ten, and id
  // 9007199254740992 against kMaxAckId, one lower. Event names that a socket library raises itself
  // are refused too, so a peer cannot fake a connect or disconnect.
  const std::string cases[] = {
      "", "7", "x",
      "0[]", "0[1]", "0\"text\"",     // connect payload that is not an object
      "1{}",                           // disconnect with a payload
      "2", "2{}", "2[]", "2[{}]", "2[null]", "2[\"x\"", "2[\"x\"]]", "2not json", "2[\"x\"] trailing",
      "2[\"connect\"]", "2[\"connect_error\"]", "2[\"disconnect\",1]", "2[\"disconnecting\"]",
      "2[\"newListener\"]", "2[\"removeListener\"]",
      "3", "3{}", "3[]",               // ack without id or array
      "4", "4[]", "4[1]",              // connect error that is neither object nor text
      "5[\"b\"]", "5-[\"x\"]",         // binary without attachment count
      "511[\"b\"]",                    // count without dash
      "511-[\"b\"]", "5123-[\"x\"]",   // more than ten attachments
      "6[]",
      "29007199254740992[\"x\"]",      // ack id a JavaScript peer cannot hold
      "212345678901234567[\"x\"]",
      "399999999999999999999999[1]",   // ack id overflows 64 bits
      "2[\"x\",\"\xff\"]",             // not UTF-8
      longNsp,
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c);
    EXPECT_FALSE(ParsePacket(c).has_value());
  }
}

TEST(SocketPacket, EachSideKeepsItsOwnRules) {
  // The event's own array adds a level: nested(2) gives 2["x",[[]]], three deep. Hence
  // kMaxPeerJsonDepth - 1 is the deepest text both sides accept, and kMaxPeerJsonDepth is already
  // one too deep for a packet from a client.
  auto nested = [](int depth) {
    return "2[\"x\"," + std::string(depth, '[') + std::string(depth, ']') + "]";
  };
  struct Case {
    std::string text;
    bool fromServer;  // what our client accepts
    bool fromClient;  // what our server accepts
  };
  const Case cases[] = {
      {"2[5]", false, true},  // npm clients may name events by numbers
      {nested(kMaxPeerJsonDepth - 1), true, true},
      {nested(kMaxPeerJsonDepth), true, false},
      {nested(kMaxPeerJsonDepth + 8), true, false},  // what a server relays still reaches clients
      {nested(kMaxJsonDepth), false, false},
  };
  for (const auto& c : cases) {
    // Only the start is traced, as the nested texts can be long.
    SCOPED_TRACE(c.text.substr(0, 40));
    EXPECT_EQ(ParsePacket(c.text, kFromServer).has_value(), c.fromServer);
    EXPECT_EQ(ParsePacket(c.text, kFromClient).has_value(), c.fromClient);
  }
  // Brackets inside a string do not count, and an escaped quote does not end the string.
  EXPECT_TRUE(DepthWithin(R"(["[[[[", "\"[[[["])", 1));
  EXPECT_FALSE(DepthWithin("[[", 1));
  // Here the two backslashes are one escaped character, so the quote after them does close the
  // string.
  EXPECT_TRUE(DepthWithin(R"(["\\"])", 1));
}

TEST(SocketPacket, EventNamesAsListenersSeeThem) {
  EXPECT_EQ(EventName(Json("res")), "res");
  // A numeric name turns into its text, so it can be looked up like any other name.
  EXPECT_EQ(EventName(Json(5)), "5");
  EXPECT_EQ(EventName(Json(1.5)), "1.5");
}

TEST(SocketPacket, FillsPlaceholdersAndRefusesBadOnes) {
  auto p = ParsePacket("52-[\"b\",{\"_placeholder\":true,\"num\":1},{\"k\":[{\"_placeholder\":true,\"num\":0}]}]");
  ASSERT_TRUE(p.has_value());
  // Each num is an index into this list, whatever the order in the packet: num 1 puts {9} at the
  // top level, and num 0 puts {1, 2} inside the nested array. The data is changed in place.
  ASSERT_TRUE(FillPlaceholders(p->data, {{1, 2}, {9}}));
  EXPECT_TRUE(p->data[1].is_binary());
  using Bytes = std::vector<std::uint8_t>;
  // The cast drops the JSON library's subtype wrapper, so just the bytes are compared.
  EXPECT_EQ(static_cast<const Bytes&>(p->data[1].get_binary()), Bytes({9}));
  EXPECT_EQ(static_cast<const Bytes&>(p->data[2]["k"][0].get_binary()), Bytes({1, 2}));

  // Each text is tried with two attachments, so 2 is the first number out of range. Every
  // attachment must be used exactly once.
  const char* bad[] = {
      "[{\"_placeholder\":true,\"num\":2}]",    // no such attachment
      "[{\"_placeholder\":true,\"num\":-1}]",   // negative
      "[{\"_placeholder\":true,\"num\":\"0\"}]",  // wrong type
      "[{\"_placeholder\":true}]",              // missing number
      "[{\"_placeholder\":true,\"num\":0},{\"_placeholder\":true,\"num\":0}]",  // used twice, one unused
      "[\"no placeholder at all\"]",            // attachments nobody refers to
  };
  for (const char* b : bad) {
    SCOPED_TRACE(b);
    Json data = Json::parse(b);
    EXPECT_FALSE(FillPlaceholders(data, {{1}, {2}}));
  }
}

TEST(EngineFrame, SplitsTypeAndPayload) {
  auto f = ParseEngineFrame("2probe");
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(f->type, EngineType::Ping);
  EXPECT_EQ(f->data, "probe");
  // Two layers of digits: the leading 4 is the engine's message type, and the 2 left in the
  // payload is the Socket.IO event type that ParsePacket reads.
  auto m = ParseEngineFrame("42[\"x\"]");
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->type, EngineType::Message);
  EXPECT_EQ(m->data, "2[\"x\"]");
  EXPECT_FALSE(ParseEngineFrame("").has_value());
  EXPECT_FALSE(ParseEngineFrame("7").has_value());
  // The type must be the character '4'; a byte of value 4 is refused.
  EXPECT_FALSE(ParseEngineFrame("\x04hello").has_value());  // old binary framing is not ours
}

TEST(EngineFrame, OpenPacketKeepsSaneFallbacks) {
  OpenInfo fallback;
  fallback.pingIntervalMs = 25000;
  fallback.pingTimeoutMs = 60000;
  fallback.maxPayload = 1000000;
  auto good = ParseOpen(R"({"sid":"s1","upgrades":[],"pingInterval":300,"pingTimeout":200,"maxPayload":1000})", fallback);
  ASSERT_TRUE(good.has_value());
  EXPECT_EQ(good->sid, "s1");
  EXPECT_EQ(good->pingIntervalMs, 300);
  EXPECT_EQ(good->pingTimeoutMs, 200);
  EXPECT_EQ(good->maxPayload, 1000);

  // Each field falls back separately when it is negative, too large or not a number, and the
  // packet is still accepted, even without a sid.
  auto odd = ParseOpen(R"({"pingInterval":-5,"pingTimeout":1e300,"maxPayload":"big"})", fallback);
  ASSERT_TRUE(odd.has_value());
  EXPECT_EQ(odd->pingIntervalMs, 25000);
  EXPECT_EQ(odd->pingTimeoutMs, 60000);
  EXPECT_EQ(odd->maxPayload, 1000000);

  // Text that is no complete JSON object gets no fallbacks and is refused whole.
  EXPECT_FALSE(ParseOpen("[]", fallback).has_value());
  EXPECT_FALSE(ParseOpen("{", fallback).has_value());
}

TEST(Encode, WhatEitherSideSends) {
  Json obj = Json::object();
  obj["z"] = 1;
  obj["a"] = "é";  // member order is kept as written
  // Each text starts with the engine's message digit 4 except the open packet, which is an engine
  // frame itself. Ack id 0 is still written, as in 420["e"], and the default namespace is left out
  // while /x is followed by a comma. A byte that is not UTF-8 goes out as the replacement
  // character, although ParsePacket would refuse it on the way in.
  const std::pair<std::string, std::string> cases[] = {
      {EncodeEvent("res", Json::array({obj})), R"(42["res",{"z":1,"a":"é"}])"},
      {EncodeEvent("e", Json::array(), 0), R"(420["e"])"},
      {EncodeEvent("e", Json::array({"\xff"}), 5), "425[\"e\",\"\xEF\xBF\xBD\"]"},
      {EncodeAck(9, Json{{"ok", true}}), R"(439[{"ok":true}])"},
      {EncodeConnect(Json()), "40"},
      {EncodeConnect(Json{{"token", "t"}}), R"(40{"token":"t"})"},
      {EncodeOpen("abc", 25000, 20000, 1000000),
       R"(0{"sid":"abc","upgrades":[],"pingInterval":25000,"pingTimeout":20000,"maxPayload":1000000})"},
      {EncodeConnected("s1"), R"(40{"sid":"s1"})"},
      {EncodeConnectError("/", "bad"), R"(44{"message":"bad"})"},
      {EncodeConnectError("/x", "bad"), R"(44/x,{"message":"bad"})"},
  };
  for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
  // The reserved names are those ParsePacket turns down as events.
  EXPECT_TRUE(IsReservedEvent("connect_error"));
  EXPECT_FALSE(IsReservedEvent("res"));
}

}  // namespace
}  // namespace contract::socketio
