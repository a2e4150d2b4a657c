// Engine.IO / Socket.IO codec. Everything here treats its input as hostile.
#include "contract/SocketIo.h"

#include <array>

namespace contract::socketio {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::optional<Json> ParseJson(std::string_view text, int maxDepth) {
  // The depth scan runs first, so overly nested text is refused before the parser builds a tree
  // from it.
  if (!DepthWithin(text, maxDepth)) return std::nullopt;
  Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

// Out-of-range values are not clamped: with max 100, 150 gives the fallback and 2.9 truncates to
// 2.
std::int64_t BoundedMember(const Json& obj, const char* key, std::int64_t fallback, std::int64_t max) {
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_number()) return fallback;
  const double v = it->get<double>();
  // The range is checked before the cast because converting a double that does not fit the integer
  // is undefined. The negated comparison also catches NaN.
  if (!(v >= 0.0) || v > static_cast<double>(max)) return fallback;
  return static_cast<std::int64_t>(v);
}

// Reads a run of at most maxDigits decimal digits; nullopt when there is none or it is longer.
std::optional<std::uint64_t> ReadNumber(std::string_view text, std::size_t& i, std::size_t maxDigits) {
  std::uint64_t value = 0;
  const std::size_t start = i;
  while (i < text.size() && IsDigit(text[i])) {
    // A run that is too long fails instead of being cut: with maxDigits 2, "123" gives nullopt,
    // not 12 with a 3 left over.
    if (i - start == maxDigits) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
    ++i;
  }
  if (i == start) return std::nullopt;
  return value;
}

// Checks the payload's shape against the packet type once ParsePacket has read every section, so
// code after it can rely on, say, an event holding a non-empty array with its name first.
bool PayloadFits(const Packet& p, const ParseRules& rules) {
  switch (p.type) {
    case PacketType::Connect:
      return !p.hasData || p.data.is_object();
    case PacketType::Disconnect:
      return !p.hasData;
    case PacketType::Event:
    case PacketType::BinaryEvent: {
      if (!p.hasData || !p.data.is_array() || p.data.empty()) return false;
      const Json& name = p.data.front();
      if (name.is_number()) return rules.numericEventNames;
      return name.is_string() && !IsReservedEvent(name.get_ref<const std::string&>());
    }
    case PacketType::Ack:
    case PacketType::BinaryAck:
      return p.ackId.has_value() && p.hasData && p.data.is_array();
    case PacketType::ConnectError:
      return p.hasData && (p.data.is_object() || p.data.is_string());
  }
  return false;
}

bool IsPlaceholder(const Json& v) {
  auto flag = v.find("_placeholder");
  return flag != v.end() && flag->is_boolean() && flag->get<bool>();
}

// Walks the tree depth first and swaps each placeholder for its buffer, marking it in used. A
// false return can leave v partly filled and some buffers already moved out.
bool Fill(Json& v, std::vector<std::vector<std::uint8_t>>& attachments, std::vector<bool>& used) {
  if (v.is_object()) {
    if (IsPlaceholder(v)) {
      auto num = v.find("num");
      // Negative and fractional indexes are not unsigned JSON numbers, so they stop here.
      if (num == v.end() || !num->is_number_unsigned()) return false;
      const auto n = num->get<std::uint64_t>();
      // Each buffer may be claimed once; a second reference would find it already moved from.
      if (n >= attachments.size() || used[n]) return false;
      used[n] = true;
      v = Json::binary(std::move(attachments[n]));
      return true;
    }
    for (auto& [key, member] : v.items()) {
      if (!Fill(member, attachments, used)) return false;
    }
  } else if (v.is_array()) {
    for (auto& element : v) {
      if (!Fill(element, attachments, used)) return false;
    }
  }
  return true;
}

}  // namespace

std::optional<EngineFrame> ParseEngineFrame(std::string_view text) {
  if (text.empty() || text[0] < '0' || text[0] > '6') return std::nullopt;
  // The cast takes the character code itself, unlike ParsePacket, which subtracts '0' to get a
  // number.
  return EngineFrame{static_cast<EngineType>(text[0]), text.substr(1)};
}

std::optional<OpenInfo> ParseOpen(std::string_view payload, const OpenInfo& fallback) {
  auto value = ParseJson(payload, kMaxJsonDepth);
  if (!value || !value->is_object()) return std::nullopt;
  constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;
  constexpr std::int64_t kGiB = 1LL << 30;
  // Starting from the fallback means a missing or mistyped member keeps its earlier value rather
  // than failing the whole handshake.
  OpenInfo info = fallback;
  auto sid = value->find("sid");
  if (sid != value->end() && sid->is_string()) info.sid = sid->get<std::string>();
  info.pingIntervalMs = BoundedMember(*value, "pingInterval", fallback.pingIntervalMs, kDayMs);
  info.pingTimeoutMs = BoundedMember(*value, "pingTimeout", fallback.pingTimeoutMs, kDayMs);
  info.maxPayload = BoundedMember(*value, "maxPayload", fallback.maxPayload, kGiB);
  return info;
}

// Sections are read in wire order, with i marking the next unread character. In 51-/chat,12["x"]
// the type is 5, one attachment is announced, the namespace is /chat, the ack id is 12 and the
// rest is JSON. Reordering the steps would misread digits, since the attachment count and the ack
// id look alike.
std::optional<Packet> ParsePacket(std::string_view text, const ParseRules& rules) {
  if (text.empty() || text[0] < '0' || text[0] > '6') return std::nullopt;
  Packet p;
  p.type = static_cast<PacketType>(text[0] - '0');
  std::size_t i = 1;

  if (p.type == PacketType::BinaryEvent || p.type == PacketType::BinaryAck) {
    auto count = ReadNumber(text, i, 2);
    if (!count || i >= text.size() || text[i] != '-') return std::nullopt;
    if (*count > static_cast<std::uint64_t>(kMaxAttachments)) return std::nullopt;
    p.attachments = static_cast<int>(*count);
    ++i;
  }

  if (i < text.size() && text[i] == '/') {
    const std::size_t comma = text.find(',', i);
    const std::string_view nsp = text.substr(i, comma == std::string_view::npos ? std::string_view::npos : comma - i);
    if (nsp.size() > kMaxNamespaceLength) return std::nullopt;
    p.nsp.assign(nsp);
    // Without a comma the namespace runs to the end of the text, leaving no ack id or payload to
    // read.
    i = comma == std::string_view::npos ? text.size() : comma + 1;
  }

  // Leading digits are taken as an ack id, so a payload that is a bare number never reaches the
  // JSON step.
  if (i < text.size() && IsDigit(text[i])) {
    // 16 digits hold every id up to kMaxAckId and cannot overflow 64 bits.
    auto id = ReadNumber(text, i, 16);
    if (!id || *id > kMaxAckId) return std::nullopt;
    p.ackId = id;
  }

  if (i < text.size()) {
    auto value = ParseJson(text.substr(i), rules.maxJsonDepth);
    if (!value) return std::nullopt;
    p.data = std::move(*value);
    p.hasData = true;
  }

  if (!PayloadFits(p, rules)) return std::nullopt;
  return p;
}

std::string EventName(const Json& name) {
  if (name.is_string()) return name.get<std::string>();
  // A numeric name becomes its JSON text, so 7 turns into "7".
  return Dump(name);
}

// The attachments come by value because Fill moves the buffers out of them. Success needs an exact
// pairing: each placeholder finds an unused buffer and no buffer is left over.
bool FillPlaceholders(Json& data, std::vector<std::vector<std::uint8_t>> attachments) {
  std::vector<bool> used(attachments.size(), false);
  if (!Fill(data, attachments, used)) return false;
  for (bool u : used) {
    if (!u) return false;  // an attachment nobody refers to is a malformed packet
  }
  return true;
}

bool IsReservedEvent(std::string_view name) {
  static constexpr std::array<std::string_view, 6> kReserved = {
      "connect", "connect_error", "disconnect", "disconnecting", "newListener", "removeListener"};
  for (auto r : kReserved) {
    if (r == name) return true;
  }
  return false;
}

// Counts open brackets without parsing: with maxDepth 1, [[1]] fails at its second bracket. It
// does not check that brackets pair up; ParseJson leaves that to the parser.
bool DepthWithin(std::string_view json, int maxDepth) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (inString) {
      if (c == '\\') {
        // Skips the escaped character, so \" does not end the string and expose later brackets to
        // the count.
        ++i;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        if (++depth > maxDepth) return false;
        break;
      case ']':
      case '}':
        --depth;
        break;
      default:
        break;
    }
  }
  return true;
}

// The replace handler substitutes invalid UTF-8, where the default one would throw.
std::string Dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Name and arguments share one array: "move" with [1,2] and ack id 7 gives 427["move",1,2]. If
// args is not an array, only the name is sent.
std::string EncodeEvent(std::string_view name, const Json& args, std::optional<std::uint64_t> ackId) {
  std::string frame = "42";
  if (ackId) frame += std::to_string(*ackId);
  frame += '[';
  frame += Dump(Json(std::string(name)));
  if (args.is_array()) {
    for (const auto& a : args) {
      frame += ',';
      frame += Dump(a);
    }
  }
  frame += ']';
  return frame;
}

std::string EncodeAck(std::uint64_t id, const Json& arg) {
  // The single argument is wrapped in an array, the shape PayloadFits demands of an ack.
  std::string out = "43" + std::to_string(id) + "[";
  out += Dump(arg);
  out += ']';
  return out;
}

std::string EncodeConnect(const Json& auth) {
  std::string frame = "40";
  if (auth.is_object()) frame += Dump(auth);
  return frame;
}

std::string EncodeOpen(std::string_view sid, std::int64_t pingIntervalMs, std::int64_t pingTimeoutMs,
                       std::uint64_t maxPayload) {
  std::string out = "0{\"sid\":";
  // Going through Json quotes and escapes the sid, so a quote inside it cannot break the
  // hand-built object.
  out += Dump(Json(std::string(sid)));
  out += ",\"upgrades\":[],\"pingInterval\":" + std::to_string(pingIntervalMs);
  out += ",\"pingTimeout\":" + std::to_string(pingTimeoutMs);
  out += ",\"maxPayload\":" + std::to_string(maxPayload) + "}";
  return out;
}

std::string EncodeConnected(std::string_view sid) { return "40{\"sid\":" + Dump(Json(std::string(sid))) + "}"; }

std::string EncodeConnectError(std::string_view nsp, std::string_view message) {
  std::string out = "44";
  // The default namespace is left off the wire; another is written with its closing comma, as in
  // 44/chat,{"message":"no"}, which is where ParsePacket ends it.
  if (nsp != "/") {
    out += nsp;
    out += ',';
  }
  Json body = Json::object();
  body["message"] = std::string(message);
  return out + Dump(body);
}

}  // namespace contract::socketio
