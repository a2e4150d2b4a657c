// Engine.IO 4 frames and Socket.IO 5 packets: strict decoding of what a server sends,
// encoding of what we send. Pure functions, no I/O, safe on any input.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine::socketio {

// Member order is kept both ways, so what we log and relay reads as it was written.
using Json = nlohmann::ordered_json;

// Engine.IO packet types: the first character of every text frame.
enum class EngineType : char {
  Open = '0',
  Close = '1',
  Ping = '2',
  Pong = '3',
  Message = '4',
  Upgrade = '5',
  Noop = '6',
};

struct EngineFrame {
  EngineType type = EngineType::Noop;
  std::string_view data;  // the rest of the frame; points into the parsed text
};

// Splits a text frame into type and payload; nullopt for an empty frame or an unknown type.
std::optional<EngineFrame> ParseEngineFrame(std::string_view text);

// What the server's open packet tells us, with our fallbacks for missing or odd members.
struct OpenInfo {
  std::string sid;
  std::int64_t pingIntervalMs = 25000;
  std::int64_t pingTimeoutMs = 20000;
  std::int64_t maxPayload = 1000000;
};

// Parses the payload of an open packet (a JSON object). nullopt when it is not an object.
// Numbers outside 0..24 h (or 0..1 GiB for maxPayload) and wrong types keep the fallback,
// so a hostile server cannot make our timers overflow.
std::optional<OpenInfo> ParseOpen(std::string_view payload, const OpenInfo& fallback);

// Socket.IO packet types.
enum class PacketType : int {
  Connect = 0,
  Disconnect = 1,
  Event = 2,
  Ack = 3,
  ConnectError = 4,
  BinaryEvent = 5,
  BinaryAck = 6,
};

inline constexpr int kMaxAttachments = 10;
inline constexpr int kMaxJsonDepth = 128;

struct Packet {
  PacketType type = PacketType::Event;
  std::string nsp = "/";
  std::optional<std::uint64_t> ackId;
  int attachments = 0;  // binary frames that follow (binary types only)
  Json data;            // discarded (null with hasData false) when the packet carries none
  bool hasData = false;
};

// Parses a Socket.IO packet (the payload of an Engine.IO message) and checks that its
// payload has the shape its type demands. nullopt means "parse error".
std::optional<Packet> ParsePacket(std::string_view text);

// Puts the attachments in place of their {"_placeholder":true,"num":N} objects.
// False when a placeholder is malformed or names an attachment that does not exist.
bool FillPlaceholders(Json& data, std::vector<std::vector<std::uint8_t>> attachments);

// True for names the protocol keeps for itself; an event may not use them.
bool IsReservedEvent(std::string_view name);

// The whole text frame of an EVENT: "42" [ack id] ["name", args...]. args must be an array.
// Text that is not valid UTF-8 is replaced rather than thrown on.
std::string EncodeEvent(std::string_view name, const Json& args, std::optional<std::uint64_t> ackId);

// The text frame of a CONNECT for the default namespace, with optional auth object.
std::string EncodeConnect(const Json& auth);

}  // namespace engine::socketio
