// The relay's quick road against the full parse: whatever the scan takes, the full parse
// takes too with the same room, event and data; what it leaves is left to the full parse.
#include <gtest/gtest.h>

#include <string>

#include "contract/SocketIo.h"
#include "realtime/RelayScan.h"

namespace realtime::test {
namespace {

namespace wire = ::contract::socketio;

// Compares ScanSendToRoom with wire::ParsePacket over one table of packets. The plain flag fixes
// what the scan has to take, so a scan that becomes either greedier or stricter fails. A packet it
// takes is parsed in full as well and the two readings are compared; for a packet it leaves, the
// row ends there.
struct ScanCase {
  const char* what;
  std::string packet;  // after the Engine.IO type
  bool plain;          // the scan must take it
};

// DeepArrays(2) gives [[]], so the depth of the text equals the argument.
std::string DeepArrays(int depth) { return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']'); }

TEST(RelayScan, TakesWhatTheFullParseReadsTheSameAndLeavesTheRest) {
  const ScanCase cases[] = {
      {"a board move", R"(2["sendToRoom",{"room":"r1","ev":"M","data":{"a":-0.731,"b":[1,2,{"c":"x"}],"n":null}}])", true},
      {"spaces everywhere", "2[ \"sendToRoom\" ,\n{ \"room\" : \"r1\" , \"ev\" : \"M\" , \"data\" : [ 1 , 2 ] } ]", true},
      {"no data", R"(2["sendToRoom",{"room":"r","ev":"M"}])", true},
      {"data before the names", R"(2["sendToRoom",{"data":"x","ev":"M","room":"r"}])", true},
      {"brackets and quotes inside data strings", R"(2["sendToRoom",{"room":"r","ev":"M","data":{"t":"a}\"]{[","u":"\\"}}])", true},
      {"other members skipped", R"(2["sendToRoom",{"room":"r","x":{"room":"no"},"ev":"M","y":[true,false],"data":7}])", true},
      {"a repeated name counts last", R"(2["sendToRoom",{"room":"x","ev":"M","room":"r","data":1}])", true},
      {"letters beyond ASCII", "2[\"sendToRoom\",{\"room\":\"r\",\"ev\":\"\xe0\xa4\xb9\",\"data\":\"\xe0\xa4\xb9\xe0\xa4\xbf\"}]", true},
      {"the peer nesting limit", R"(2["sendToRoom",{"room":"r","ev":"M","data":)" + DeepArrays(wire::kMaxPeerJsonDepth - 2) + "}]", true},
      {"an escaped room", R"(2["sendToRoom",{"room":"r\u0031","ev":"M","data":1}])", false},
      {"an escaped event name", R"(2["sendToRoom",{"room":"r","ev":"\"approved_notify\"","data":1}])", false},
      {"an ack id", R"(21["sendToRoom",{"room":"r","ev":"M","data":1}])", false},
      {"a namespace", R"(2/admin,["sendToRoom",{"room":"r","ev":"M","data":1}])", false},
      {"a third element", R"(2["sendToRoom",{"room":"r","ev":"M"},5])", false},
      {"payload as JSON text", R"(2["sendToRoom","{\"room\":\"r\",\"ev\":\"M\"}"])", false},
      {"room a number", R"(2["sendToRoom",{"room":7,"ev":"M"}])", false},
      {"no room", R"(2["sendToRoom",{"ev":"M","data":1}])", false},
      {"another event", R"(2["join",{"room":"r","ev":"M"}])", false},
      {"broken data", R"(2["sendToRoom",{"room":"r","ev":"M","data":{]}])", false},
      {"unclosed", R"(2["sendToRoom",{"room":"r","ev":"M","data":[1,2)", false},
      {"trailing bytes", R"(2["sendToRoom",{"room":"r","ev":"M"}]x)", false},
      {"invalid UTF-8 in data", "2[\"sendToRoom\",{\"room\":\"r\",\"ev\":\"M\",\"data\":\"\xc3\x28\"}]", false},
      {"a control character in a name", "2[\"sendToRoom\",{\"room\":\"r\x01\",\"ev\":\"M\"}]", false},
      {"deeper than the peer limit", R"(2["sendToRoom",{"room":"r","ev":"M","data":)" + DeepArrays(wire::kMaxPeerJsonDepth) + "}]", false},
      {"a connect", "0", false},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto parts = ScanSendToRoom(c.packet);
    EXPECT_EQ(parts.has_value(), c.plain);
    // Has to come before parts is dereferenced below.
    if (!parts) continue;
    const auto full = wire::ParsePacket(c.packet, wire::kFromClient);
    // ASSERT, because full is dereferenced next; a failure ends the test and skips the remaining
    // rows.
    ASSERT_TRUE(full.has_value());
    ASSERT_EQ(full->type, wire::PacketType::Event);
    // The comparison below covers only room, event and data. An ack id, another namespace or a
    // third element would go unnoticed there, so their absence is checked on the full parse.
    EXPECT_FALSE(full->ackId.has_value());
    EXPECT_EQ(full->nsp, "/");
    ASSERT_EQ(full->data.size(), 2u);
    const wire::Json& payload = full->data[1];
    ASSERT_TRUE(payload.is_object());
    EXPECT_EQ(parts->room, payload.at("room").get<std::string>());
    EXPECT_EQ(parts->ev, payload.at("ev").get<std::string>());
    // Empty data text means that the packet had no data member, and both sides then become JSON
    // null. Otherwise the text must parse as a JSON value on its own, so the scan has to cut it at
    // exactly the right bytes.
    const wire::Json data = parts->data.empty() ? wire::Json() : wire::Json::parse(parts->data);
    EXPECT_EQ(data, payload.contains("data") ? payload.at("data") : wire::Json());
  }
}

}  // namespace
}  // namespace realtime::test
