// Engine.IO 4 frames and Socket.IO 5 packets as the server sees them: strict parsing of
// what a peer sends, encoding of what we send. Pure functions, safe on any input.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace realtime::wire {

// Member order is kept, so relayed objects leave as they came.
using Json = nlohmann::ordered_json;

enum class EioType : char {
  Open = '0',
  Close = '1',
  Ping = '2',
  Pong = '3',
  Message = '4',
  Upgrade = '5',
  Noop = '6',
};

struct EioPacket {
  EioType type = EioType::Noop;
  std::string_view payload;  // points into the parsed frame
};

// Splits a text frame into type and payload; nullopt for an empty frame or an unknown type.
std::optional<EioPacket> ParseEio(std::string_view frame);

enum class SioType : int {
  Connect = 0,
  Disconnect = 1,
  Event = 2,
  Ack = 3,
  ConnectError = 4,
  BinaryEvent = 5,
  BinaryAck = 6,
};

inline constexpr int kMaxAttachments = 10;
// Deeper JSON is refused before parsing: it would only cost stack when written out again.
inline constexpr int kMaxJsonDepth = 32;
// Ack ids are JavaScript numbers on the other side; larger ones cannot round-trip.
inline constexpr std::uint64_t kMaxAckId = (std::uint64_t{1} << 53) - 1;

struct SioPacket {
  SioType type = SioType::Event;
  int attachments = 0;  // binary frames that follow (binary types only)
  std::string nsp = "/";
  std::optional<std::uint64_t> ackId;
  Json data;  // null with hasData false when the packet carries none
  bool hasData = false;
};

// Parses a Socket.IO packet (an Engine.IO message payload) and checks that its payload has
// the shape its type demands. nullopt means "parse error".
std::optional<SioPacket> ParseSio(std::string_view text);

// True when the text nests arrays/objects no deeper than maxDepth (strings are skipped).
bool DepthWithin(std::string_view json, int maxDepth);

// Event names a peer may not use: the client library keeps them for itself.
bool IsReservedEvent(std::string_view name);

// JSON text of a value; invalid UTF-8 (never from our parser) is replaced, not thrown.
std::string Dump(const Json& value);

std::string EncodeOpen(std::string_view sid, std::int64_t pingIntervalMs, std::int64_t pingTimeoutMs,
                       std::uint64_t maxPayload);
// "40{"sid":...}" for the default namespace.
std::string EncodeConnect(std::string_view sid);
// "44/nsp,{"message":...}" (the namespace is left out for "/").
std::string EncodeConnectError(std::string_view nsp, std::string_view message);
// "42[name,arg]".
std::string EncodeEvent(std::string_view name, const Json& arg);
// "43<id>[arg]".
std::string EncodeAck(std::uint64_t id, const Json& arg);

}  // namespace realtime::wire
