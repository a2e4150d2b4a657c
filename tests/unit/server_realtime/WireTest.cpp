// Socket.IO packet parsing and encoding on the server side.
#include <gtest/gtest.h>

#include "realtime/Wire.h"

namespace realtime::wire {
namespace {

struct Good {
  const char* text;
  SioType type;
  const char* nsp;
  std::optional<std::uint64_t> ack;
  int attachments;
  const char* data;  // JSON text, nullptr when absent
};

TEST(Wire, ParsesEveryPacketShape) {
  // Digits are told apart by position and by the dash. In 212["join"] the first 2 is the type and
  // 12 the ack id; in 510-/a,3["x"] the type is 5, 10 the attachment count, /a the namespace and 3
  // the ack id.
  const Good cases[] = {
      {"0", SioType::Connect, "/", {}, 0, nullptr},
      {"0{\"token\":\"x\"}", SioType::Connect, "/", {}, 0, "{\"token\":\"x\"}"},
      {"0/admin,", SioType::Connect, "/admin", {}, 0, nullptr},
      {"1", SioType::Disconnect, "/", {}, 0, nullptr},
      {"2[\"join\",{\"a\":1}]", SioType::Event, "/", {}, 0, "[\"join\",{\"a\":1}]"},
      {"212[\"join\"]", SioType::Event, "/", 12, 0, "[\"join\"]"},
      {"2/chat,7[\"x\"]", SioType::Event, "/chat", 7, 0, "[\"x\"]"},
      {"2[5]", SioType::Event, "/", {}, 0, "[5]"},
      {"30[]", SioType::Ack, "/", 0, 0, "[]"},
      {"4{\"message\":\"no\"}", SioType::ConnectError, "/", {}, 0, "{\"message\":\"no\"}"},
      {"51-[\"x\",{\"_placeholder\":true,\"num\":0}]", SioType::BinaryEvent, "/", {}, 1,
       "[\"x\",{\"_placeholder\":true,\"num\":0}]"},
      {"510-/a,3[\"x\"]", SioType::BinaryEvent, "/a", 3, 10, "[\"x\"]"},
      {"61-4[{\"_placeholder\":true,\"num\":0}]", SioType::BinaryAck, "/", 4, 1,
       "[{\"_placeholder\":true,\"num\":0}]"},
      {"29007199254740991[\"x\"]", SioType::Event, "/", kMaxAckId, 0, "[\"x\"]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto p = ParseSio(c.text);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->type, c.type);
    EXPECT_EQ(p->nsp, c.nsp);
    EXPECT_EQ(p->ackId, c.ack);
    EXPECT_EQ(p->attachments, c.attachments);
    EXPECT_EQ(p->hasData, c.data != nullptr);
    if (c.data) {
      EXPECT_EQ(Dump(p->data), c.data);
    }
  }
}

TEST(Wire, RefusesMalformedPackets) {
  // Some rows sit one step past an accepted one: 511- announces 11 attachments where 510- passes,
  // and ack id 9007199254740992 is kMaxAckId plus one.
  const char* cases[] = {
      "", "7", "x", "0[1]", "0\"text\"", "1{}", "2", "2{}", "2[]", "2[{}]", "2[null]", "2[\"connect\"]",
      "2[\"connect_error\"]", "2[\"disconnecting\"]", "2[\"newListener\"]", "2[\"removeListener\"]",
      "2[\"x\"", "2[\"x\"]]", "2not json", "3", "3{}", "4", "4[1]", "5[\"x\"]", "5-[\"x\"]",
      "511-[\"x\"]", "5123-[\"x\"]", "51[\"x\"]", "6[]", "29007199254740992[\"x\"]", "212345678901234567[\"x\"]",
      "2[\"\xff\"]",
  };
  for (const char* c : cases) EXPECT_FALSE(ParseSio(c)) << c;
  // The packet's own array is one level, so kMaxJsonDepth brackets inside it go one too deep, and
  // one fewer lands exactly on the limit.
  const std::string deep = "2[\"x\"," + std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']') + "]";
  EXPECT_FALSE(ParseSio(deep));
  const std::string fits = "2[\"x\"," + std::string(kMaxJsonDepth - 1, '[') + std::string(kMaxJsonDepth - 1, ']') + "]";
  EXPECT_TRUE(ParseSio(fits));
}

TEST(Wire, DepthIgnoresBracketsInsideStrings) {
  // The second string begins with an escaped quote, which must not end it; otherwise the brackets
  // after it would count.
  EXPECT_TRUE(DepthWithin(R"(["[[[[", "\"[[[["])", 1));
  EXPECT_FALSE(DepthWithin("[[", 1));
  EXPECT_TRUE(DepthWithin(R"(["\\"])", 1));
}

TEST(Wire, EngineFrames) {
  EXPECT_FALSE(ParseEio(""));
  EXPECT_FALSE(ParseEio("7"));
  auto m = ParseEio("42[\"x\"]");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->type, EioType::Message);
  EXPECT_EQ(m->payload, "2[\"x\"]");
  EXPECT_EQ(ParseEio("3")->type, EioType::Pong);
}

TEST(Wire, EncodesWhatWeSend) {
  EXPECT_EQ(EncodeOpen("abc", 25000, 20000, 1000000),
            R"(0{"sid":"abc","upgrades":[],"pingInterval":25000,"pingTimeout":20000,"maxPayload":1000000})");
  EXPECT_EQ(EncodeConnect("s1"), R"(40{"sid":"s1"})");
  EXPECT_EQ(EncodeConnectError("/", "bad"), R"(44{"message":"bad"})");
  EXPECT_EQ(EncodeConnectError("/x", "bad"), R"(44/x,{"message":"bad"})");
  // The keys go in as z, then a, and must come out in that order, not sorted.
  Json arg = Json::object();
  arg["z"] = 1;
  arg["a"] = "é";
  EXPECT_EQ(EncodeEvent("res", arg), R"(42["res",{"z":1,"a":"é"}])");
  EXPECT_EQ(EncodeAck(9, Json{{"ok", true}}), R"(439[{"ok":true}])");
}

}  // namespace
}  // namespace realtime::wire
