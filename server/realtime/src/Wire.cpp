// Engine.IO / Socket.IO packet parsing and encoding for the server side.
#include "realtime/Wire.h"

#include <array>

namespace realtime::wire {

namespace {

// Turns incoming text frames into typed packets and builds the frames the server sends. ParseEio
// takes off the Engine.IO type digit; ParseSio expects text without it, reads the optional parts
// in a fixed order and has PayloadFits judge the result. Malformed input gives nullopt, not an
// exception. The encoders write both type digits themselves and pass JSON values through Dump. No
// state is kept between calls.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr std::size_t kMaxNamespaceLength = 256;
// Sixteen digits cannot overflow the 64-bit sum, so the later comparison with kMaxAckId sees the
// true number.
constexpr std::size_t kMaxAckDigits = 16;

bool PayloadFits(const SioPacket& p) {
  switch (p.type) {
    case SioType::Connect:
      return !p.hasData || p.data.is_object();
    case SioType::Disconnect:
      return !p.hasData;
    case SioType::ConnectError:
      return p.hasData && (p.data.is_object() || p.data.is_string());
    case SioType::Event:
    case SioType::BinaryEvent: {
      // The emptiness test must come before front(), which is undefined on an empty array.
      if (!p.hasData || !p.data.is_array() || p.data.empty()) return false;
      const Json& name = p.data.front();
      if (name.is_number()) return true;
      return name.is_string() && !IsReservedEvent(name.get_ref<const std::string&>());
    }
    case SioType::Ack:
    case SioType::BinaryAck:
      return p.hasData && p.data.is_array();
  }
  return false;
}

}  // namespace

std::optional<EioPacket> ParseEio(std::string_view frame) {
  if (frame.empty() || frame[0] < '0' || frame[0] > '6') return std::nullopt;
  // The enum holds the character itself, whereas ParseSio subtracts '0' to get a number.
  return EioPacket{static_cast<EioType>(frame[0]), frame.substr(1)};
}

// For example, 2/chat,7["a"] gives an Event in namespace /chat with ack id 7 and data ["a"].
std::optional<SioPacket> ParseSio(std::string_view text) {
  if (text.empty() || text[0] < '0' || text[0] > '6') return std::nullopt;
  SioPacket p;
  p.type = static_cast<SioType>(text[0] - '0');
  std::size_t i = 1;

  if (p.type == SioType::BinaryEvent || p.type == SioType::BinaryAck) {
    int count = 0;
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) {
      if (++digits > 2) return std::nullopt;
      count = count * 10 + (text[i] - '0');
      ++i;
    }
    // The count needs one or two digits and a closing dash, even when it is zero.
    if (digits == 0 || i >= text.size() || text[i] != '-' || count > kMaxAttachments) return std::nullopt;
    ++i;
    p.attachments = count;
  }

  if (i < text.size() && text[i] == '/') {
    // Without a comma the namespace takes the rest of the text, leaving no ack id or payload.
    std::size_t end = text.find(',', i);
    std::string_view nsp = text.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
    if (nsp.size() > kMaxNamespaceLength) return std::nullopt;
    p.nsp.assign(nsp);
    i = end == std::string_view::npos ? text.size() : end + 1;
  }

  // A digit here can only start an ack id, since PayloadFits accepts no payload that begins with
  // one.
  if (i < text.size() && IsDigit(text[i])) {
    std::uint64_t id = 0;
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) {
      if (++digits > kMaxAckDigits) return std::nullopt;
      id = id * 10 + static_cast<std::uint64_t>(text[i] - '0');
      ++i;
    }
    if (id > kMaxAckId) return std::nullopt;
    p.ackId = id;
  }

  std::string_view json = text.substr(i);
  if (!json.empty()) {
    // Depth is checked on the raw text, before the parser builds a tree from it.
    if (!DepthWithin(json, kMaxJsonDepth)) return std::nullopt;
    p.data = Json::parse(json.begin(), json.end(), nullptr, /*allow_exceptions=*/false);
    if (p.data.is_discarded()) return std::nullopt;
    p.hasData = true;
  }
  if (!PayloadFits(p)) return std::nullopt;
  return p;
}

// Counts brackets outside strings: [[1]] passes with maxDepth 2 and fails with 1. Whether brackets
// match is left to the JSON parser.
bool DepthWithin(std::string_view json, int maxDepth) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (inString) {
      if (c == '\\') {
        // Skips the escaped character, so \" does not end the string.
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

bool IsReservedEvent(std::string_view name) {
  static constexpr std::array<std::string_view, 6> kReserved = {
      "connect", "connect_error", "disconnect", "disconnecting", "newListener", "removeListener"};
  for (std::string_view r : kReserved) {
    if (name == r) return true;
  }
  return false;
}

// Invalid UTF-8 is replaced instead of making dump throw.
std::string Dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string EncodeOpen(std::string_view sid, std::int64_t pingIntervalMs, std::int64_t pingTimeoutMs,
                       std::uint64_t maxPayload) {
  std::string out = "0{\"sid\":";
  out += Dump(Json(std::string(sid)));
  out += ",\"upgrades\":[],\"pingInterval\":" + std::to_string(pingIntervalMs);
  out += ",\"pingTimeout\":" + std::to_string(pingTimeoutMs);
  out += ",\"maxPayload\":" + std::to_string(maxPayload) + "}";
  return out;
}

std::string EncodeConnect(std::string_view sid) {
  return "40{\"sid\":" + Dump(Json(std::string(sid))) + "}";
}

std::string EncodeConnectError(std::string_view nsp, std::string_view message) {
  std::string out = "44";
  // The default namespace is left out; another gives, say, 44/chat,{"message":"no"}.
  if (nsp != "/") {
    out += nsp;
    out += ',';
  }
  Json body = Json::object();
  body["message"] = std::string(message);
  return out + Dump(body);
}

std::string EncodeEvent(std::string_view name, const Json& arg) {
  std::string out = "42[";
  out += Dump(Json(std::string(name)));
  out += ',';
  out += Dump(arg);
  out += ']';
  return out;
}

// Id 7 with true gives 437[true]; with no namespace written, it belongs to the default one.
std::string EncodeAck(std::uint64_t id, const Json& arg) {
  std::string out = "43" + std::to_string(id) + "[";
  out += Dump(arg);
  out += ']';
  return out;
}

}  // namespace realtime::wire
