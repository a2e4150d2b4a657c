// Engine.IO 4 frames and Socket.IO 5 packets, as both our client and our server speak them:
// strict parsing of what the other side sends, encoding of what we send. Pure functions, no
// I/O, safe on any input.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace contract::socketio {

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

// What a server's open packet tells us, with our fallbacks for missing or odd members.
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
// Nesting a client accepts from a server. Deeper JSON is refused before parsing, so neither
// parsing nor later walks of the value can exhaust the stack.
inline constexpr int kMaxJsonDepth = 128;
// Nesting a server accepts from a client. A relayed message is wrapped a few levels deeper,
// so this stays well below what clients accept.
inline constexpr int kMaxPeerJsonDepth = 32;
static_assert(kMaxPeerJsonDepth + 8 <= kMaxJsonDepth, "relayed messages must still parse on clients");
// Ack ids are JavaScript numbers on the other side; larger ones cannot round-trip.
inline constexpr std::uint64_t kMaxAckId = (std::uint64_t{1} << 53) - 1;
inline constexpr std::size_t kMaxNamespaceLength = 256;

struct Packet {
  PacketType type = PacketType::Event;
  std::string nsp = "/";
  std::optional<std::uint64_t> ackId;
  int attachments = 0;  // binary frames that follow (binary types only)
  Json data;            // discarded (null with hasData false) when the packet carries none
  bool hasData = false;
};

// What one side accepts from the other; the two differ where the peers do.
struct ParseRules {
  int maxJsonDepth = kMaxJsonDepth;
  bool numericEventNames = false;  // npm clients may name events by numbers
};
// A client reading a server.
inline constexpr ParseRules kFromServer{};
// A server reading a client.
inline constexpr ParseRules kFromClient{kMaxPeerJsonDepth, true};

// Parses a Socket.IO packet (the payload of an Engine.IO message) and checks that its payload
// has the shape its type demands: an event is a non-empty array led by a name that is not
// reserved, an ack carries an id and an array. nullopt means "parse error".
std::optional<Packet> ParsePacket(std::string_view text, const ParseRules& rules = kFromServer);

// The name of an event packet as listeners know it: numbers are named by their decimal text.
std::string EventName(const Json& name);

// Puts the attachments in place of their {"_placeholder":true,"num":N} objects.
// False when a placeholder is malformed or names an attachment that does not exist.
bool FillPlaceholders(Json& data, std::vector<std::vector<std::uint8_t>> attachments);

// True for names the protocol keeps for itself; an event may not use them.
bool IsReservedEvent(std::string_view name);

// True when the text nests arrays/objects no deeper than maxDepth (strings are skipped).
bool DepthWithin(std::string_view json, int maxDepth);

// JSON text of a value; invalid UTF-8 is replaced, not thrown on.
std::string Dump(const Json& value);

// The whole text frame of an EVENT: "42" [ack id] ["name", args...]. args must be an array.
std::string EncodeEvent(std::string_view name, const Json& args, std::optional<std::uint64_t> ackId = std::nullopt);

// "43<id>[arg]": a server's answer to an event that asked for one.
std::string EncodeAck(std::uint64_t id, const Json& arg);

// A client's CONNECT for the default namespace, with optional auth object: "40" or "40{...}".
std::string EncodeConnect(const Json& auth);

// A server's open packet on a WebSocket-only session.
std::string EncodeOpen(std::string_view sid, std::int64_t pingIntervalMs, std::int64_t pingTimeoutMs,
                       std::uint64_t maxPayload);
// A server's answer to CONNECT on the default namespace: "40{"sid":...}".
std::string EncodeConnected(std::string_view sid);
// "44/nsp,{"message":...}" (the namespace is left out for "/").
std::string EncodeConnectError(std::string_view nsp, std::string_view message);

}  // namespace contract::socketio
