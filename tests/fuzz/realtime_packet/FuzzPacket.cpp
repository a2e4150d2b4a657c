// The server's packet parser on arbitrary frames: no crash, and what it accepts survives a
// round trip through our encoder.
#include <cstdint>
#include <string>
#include <string_view>

#include "realtime/Wire.h"

using namespace realtime::wire;

namespace {

// Parses a frame in two layers, leaving early on whatever either refuses, then checks the accepted
// packet's limits. An event is also rebuilt and parsed again, and must keep its type, ack id and
// data; a broken check traps.
void Require(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  DepthWithin(text, kMaxJsonDepth);
  const auto eio = ParseEio(text);
  if (!eio || eio->type != EioType::Message) return 0;
  const auto packet = ParseSio(eio->payload);
  if (!packet) return 0;

  Require(packet->attachments >= 0 && packet->attachments <= kMaxAttachments);
  Require(!packet->ackId || *packet->ackId <= kMaxAckId);
  if (!packet->hasData) return 0;
  const std::string dumped = Dump(packet->data);
  if (packet->type == SioType::Event) {
    // Rebuilds type digit, optional ack id and data by hand: id 7 with ["a"] becomes 27["a"].
    std::string again = "2";
    if (packet->ackId) again += std::to_string(*packet->ackId);
    again += dumped;
    const auto reparsed = ParseSio(again);
    Require(reparsed && reparsed->type == SioType::Event && reparsed->ackId == packet->ackId);
    Require(Dump(reparsed->data) == dumped);
    if (packet->ackId) {
      // ParseSio takes the payload without the outer type character, so substr(1) drops it.
      const auto ack = ParseSio(EncodeAck(*packet->ackId, packet->data).substr(1));
      Require(ack && ack->type == SioType::Ack && ack->ackId == packet->ackId);
    }
  }
  return 0;
}
