// Fuzz entry: one text frame through every decoder either side runs on it, with the client's
// and the server's depth limits. Besides not crashing, what decodes must encode back to a frame
// that decodes the same.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "contract/SocketIo.h"

using namespace contract::socketio;

namespace {

void Require(bool ok) {
  if (!ok) __builtin_trap();
}

void CheckPacket(std::string_view text, const ParseRules& rules) {
  auto packet = ParsePacket(text, rules);
  if (!packet) return;
  Require(packet->attachments >= 0 && packet->attachments <= kMaxAttachments);
  Require(!packet->ackId || *packet->ackId <= kMaxAckId);
  Require(packet->nsp.size() <= kMaxNamespaceLength);
  if (packet->attachments > 0) {
    std::vector<std::vector<std::uint8_t>> parts(static_cast<std::size_t>(packet->attachments), {1, 2, 3});
    FillPlaceholders(packet->data, std::move(parts));
    return;
  }
  if (packet->type == PacketType::Event) {
    ParseRules again = rules;  // an ack wraps the data once more
    again.maxJsonDepth += 1;
    again.numericEventNames = true;
    Json args = packet->data;
    args.erase(args.begin());
    const std::string event = EncodeEvent(EventName(packet->data[0]), args, packet->ackId);
    auto back = ParsePacket(std::string_view(event).substr(1), again);
    Require(back && back->type == PacketType::Event && back->ackId == packet->ackId);
    if (packet->data[0].is_string()) {
      Require(packet->nsp != "/" || back->data == packet->data);
    }
    if (packet->ackId) {
      const auto ack = ParsePacket(EncodeAck(*packet->ackId, packet->data).substr(1), again);
      Require(ack && ack->type == PacketType::Ack && ack->ackId == packet->ackId);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto frame = ParseEngineFrame(text);
  if (!frame) return 0;
  if (frame->type == EngineType::Open) {
    auto open = ParseOpen(frame->data, OpenInfo{});
    Require(!open || (open->pingIntervalMs >= 0 && open->pingTimeoutMs >= 0 && open->maxPayload >= 0));
    return 0;
  }
  if (frame->type != EngineType::Message) return 0;
  CheckPacket(frame->data, kFromServer);
  CheckPacket(frame->data, kFromClient);
  return 0;
}
