// Fuzz entry: one text frame from a server through every decoder the client runs on it.
// Besides not crashing, a decoded event must encode back to a frame that decodes the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "engine/net/socketio/Packet.h"

using namespace engine::socketio;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto frame = ParseEngineFrame(text);
  if (!frame) return 0;
  if (frame->type == EngineType::Open) {
    auto open = ParseOpen(frame->data, OpenInfo{});
    if (open && (open->pingIntervalMs < 0 || open->pingTimeoutMs < 0 || open->maxPayload < 0)) std::abort();
    return 0;
  }
  if (frame->type != EngineType::Message) return 0;
  auto packet = ParsePacket(frame->data);
  if (!packet) return 0;
  if (packet->attachments > kMaxAttachments) std::abort();
  if (packet->attachments > 0) {
    std::vector<std::vector<std::uint8_t>> parts(static_cast<std::size_t>(packet->attachments), {1, 2, 3});
    FillPlaceholders(packet->data, std::move(parts));
    return 0;
  }
  if (packet->type == PacketType::Event) {
    const std::string name = packet->data[0].get<std::string>();
    Json args = packet->data;
    args.erase(args.begin());
    const std::string again = EncodeEvent(name, args, packet->ackId);
    auto back = ParsePacket(std::string_view(again).substr(1));
    if (!back || back->type != PacketType::Event || back->ackId != packet->ackId) std::abort();
    if (packet->nsp == "/" && back->data != packet->data) std::abort();
  }
  return 0;
}
