// Codec behaviour on good and hostile input.
#include "engine/net/socketio/Packet.h"

#include <gtest/gtest.h>

namespace engine::socketio {
namespace {

struct GoodCase {
  const char* text;
  PacketType type;
  const char* nsp;
  // Optional because 0 is a real id: "30[]" acknowledges id 0, while "1" carries no id.
  std::optional<std::uint64_t> ackId;
  int attachments;
  const char* data;  // nullptr: no payload
};

// The text is read left to right: type digit, for binary types an attachment count and a dash, a
// namespace ended by a comma, the ack id digits, then JSON. So "212[...]" is type 2 with id 12,
// and "61-3[...]" is type 6 with one attachment and id 3. Without a namespace the result is "/".
TEST(SocketPacket, ParsesEveryWellFormedShape) {
  const GoodCase cases[] = {
      {"0{\"sid\":\"abc\"}", PacketType::Connect, "/", {}, 0, "{\"sid\":\"abc\"}"},
      {"0", PacketType::Connect, "/", {}, 0, nullptr},
      {"1", PacketType::Disconnect, "/", {}, 0, nullptr},
      {"2[\"res\",{\"ev\":\"join\"}]", PacketType::Event, "/", {}, 0, "[\"res\",{\"ev\":\"join\"}]"},
      {"212[\"x\"]", PacketType::Event, "/", 12, 0, "[\"x\"]"},
      {"2/admin,7[\"x\",1]", PacketType::Event, "/admin", 7, 0, "[\"x\",1]"},
      {"30[]", PacketType::Ack, "/", 0, 0, "[]"},
      {"318446744073709551615[1]", PacketType::Ack, "/", 18446744073709551615ull, 0, "[1]"},
      {"4{\"message\":\"no\"}", PacketType::ConnectError, "/", {}, 0, "{\"message\":\"no\"}"},
      {"4\"no\"", PacketType::ConnectError, "/", {}, 0, "\"no\""},
      {"52-[\"b\",{\"_placeholder\":true,\"num\":0},{\"_placeholder\":true,\"num\":1}]", PacketType::BinaryEvent, "/", {},
       2, nullptr},
      {"61-3[{\"_placeholder\":true,\"num\":0}]", PacketType::BinaryAck, "/", 3, 1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto p = ParsePacket(c.text);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->type, c.type);
    EXPECT_EQ(p->nsp, c.nsp);
    EXPECT_EQ(p->ackId, c.ackId);
    EXPECT_EQ(p->attachments, c.attachments);
    // The binary rows leave `data` null as well, so their payload is not compared here; the
    // placeholder test below looks inside one.
    if (c.data) {
      EXPECT_EQ(p->data, Json::parse(c.data));
    }
    if (c.type == PacketType::Disconnect || (c.type == PacketType::Connect && !c.data)) {
      EXPECT_FALSE(p->hasData);
    }
  }
}

TEST(SocketPacket, RefusesMalformedPackets) {
  // 200 nested arrays with matching brackets: the text is complete JSON, so it is not refused for
  // being cut off.
  const std::string deep = "2" + std::string(200, '[') + "\"x\"" + std::string(200, ']');
  const char* cases[] = {
      "", "7", "x", "2", "2{}", "2[]", "2[1]", "2[\"connect\"]", "2[\"disconnect\",1]", "2[\"x\"",
      "3[]",                           // ack without id
      "1{}",                           // disconnect with a payload
      "0[]",                           // connect answer that is not an object
      "4[]",                           // connect error that is neither object nor text
      "5[\"b\"]",                      // binary without attachment count
      "511[\"b\"]",                    // count without dash
      "511-[\"b\"]",                   // more than ten attachments
      "399999999999999999999999[1]",   // ack id overflows 64 bits
      "2[\"x\",\"\xff\"]",             // not UTF-8
      "2[\"x\"] trailing",
  };
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    EXPECT_FALSE(ParsePacket(c).has_value());
  }
  EXPECT_FALSE(ParsePacket(deep).has_value());
}

TEST(SocketPacket, FillsPlaceholdersAndRefusesBadOnes) {
  auto p = ParsePacket("52-[\"b\",{\"_placeholder\":true,\"num\":1},{\"k\":[{\"_placeholder\":true,\"num\":0}]}]");
  ASSERT_TRUE(p.has_value());
  // Attachments are matched by `num`, not by the order of the placeholders: num 1 at data[1] takes
  // {9}, and num 0, nested inside data[2], takes {1, 2}. The JSON is changed in place.
  ASSERT_TRUE(FillPlaceholders(p->data, {{1, 2}, {9}}));
  EXPECT_TRUE(p->data[1].is_binary());
  using Bytes = std::vector<std::uint8_t>;
  // The cast to the plain byte vector compares the bytes alone, without any subtype the JSON
  // binary value may carry.
  EXPECT_EQ(static_cast<const Bytes&>(p->data[1].get_binary()), Bytes({9}));
  EXPECT_EQ(static_cast<const Bytes&>(p->data[2]["k"][0].get_binary()), Bytes({1, 2}));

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
    // Parsed anew for each case, because FillPlaceholders takes the JSON by reference and may
    // write to it.
    Json data = Json::parse(b);
    // Two attachments are passed, so the numbers that can be resolved are 0 and 1.
    EXPECT_FALSE(FillPlaceholders(data, {{1}, {2}}));
  }
}

// The first character gives the type and the rest is the payload, so "2probe" is a ping carrying
// "probe". Engine.IO types run from 0 to 6, which makes 7 the first unknown digit.
TEST(EngineFrame, SplitsTypeAndPayload) {
  auto f = ParseEngineFrame("2probe");
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(f->type, EngineType::Ping);
  EXPECT_EQ(f->data, "probe");
  EXPECT_FALSE(ParseEngineFrame("").has_value());
  EXPECT_FALSE(ParseEngineFrame("7").has_value());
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

  // A bad field falls back on its own and does not fail the packet: -5 is negative, 1e300 fits no
  // integer and "big" is not a number. A missing sid is accepted too.
  auto odd = ParseOpen(R"({"pingInterval":-5,"pingTimeout":1e300,"maxPayload":"big"})", fallback);
  ASSERT_TRUE(odd.has_value());
  EXPECT_EQ(odd->pingIntervalMs, 25000);
  EXPECT_EQ(odd->pingTimeoutMs, 60000);
  EXPECT_EQ(odd->maxPayload, 1000000);

  // The packet as a whole is refused when it is not a JSON object or does not parse.
  EXPECT_FALSE(ParseOpen("[]", fallback).has_value());
  EXPECT_FALSE(ParseOpen("{", fallback).has_value());
}

TEST(Encode, EventsAndConnect) {
  Json obj = Json::object();
  obj["z"] = 1;
  obj["a"] = "x";  // member order is kept as written
  // The leading 4 is the Engine.IO message type and the 2 is the Socket.IO event type. The
  // arguments follow the name in one flat array.
  EXPECT_EQ(EncodeEvent("res", Json::array({obj}), std::nullopt), R"(42["res",{"z":1,"a":"x"}])");
  // An id of 0 is still written, giving "42" then "0"; only nullopt leaves the id out.
  EXPECT_EQ(EncodeEvent("e", Json::array(), 0), R"(420["e"])");
  // The byte 0xFF is not valid UTF-8, so it goes out as U+FFFD (EF BF BD) instead of making the
  // encoding fail.
  EXPECT_EQ(EncodeEvent("e", Json::array({"\xff"}), 5), "425[\"e\",\"\xEF\xBF\xBD\"]");
  EXPECT_EQ(EncodeConnect(Json()), "40");
  EXPECT_EQ(EncodeConnect(Json{{"token", "t"}}), R"(40{"token":"t"})");
  EXPECT_TRUE(IsReservedEvent("connect_error"));
  EXPECT_FALSE(IsReservedEvent("res"));
}

}  // namespace
}  // namespace engine::socketio
