// Engine.IO / Socket.IO codec. Everything here treats its input as hostile.
#include "engine/net/socketio/Packet.h"

#include <array>
#include <limits>

namespace engine::socketio {
namespace {

// Turns Engine.IO and Socket.IO text into typed values and builds the outgoing frames. On the way
// in, the leading type digit is split off first, then the rest is read as opening settings or as a
// packet, with JSON passing a depth check before it is parsed. Binary attachments are put in place
// of their placeholders in a separate later step. Malformed input is answered with nullopt or
// false.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Rejects nesting deeper than kMaxJsonDepth before the JSON parser sees it, so neither
// parsing nor later walks of the value can exhaust the stack.
bool DepthWithin(std::string_view text) {
  int depth = 0;
  // Brackets inside strings must not count: in ["a\"["] the escaped quote does not end the string,
  // so the depth stays at 1.
  bool inString = false;
  bool escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) return false;
    } else if (c == ']' || c == '}') {
      // A stray closer can take the depth below zero, but the parser rejects the text at that same
      // closer.
      --depth;
    }
  }
  return true;
}

std::optional<Json> ParseJson(std::string_view text) {
  if (!DepthWithin(text)) return std::nullopt;
  Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

std::int64_t BoundedMember(const Json& obj, const char* key, std::int64_t fallback, std::int64_t max) {
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_number()) return fallback;
  const double v = it->get<double>();
  // The negated test also catches NaN, and the range is checked before the cast because converting
  // an out-of-range double is undefined. Values outside the range give the fallback and are not
  // clamped; 25000.7 becomes 25000.
  if (!(v >= 0.0) || v > static_cast<double>(max)) return fallback;
  return static_cast<std::int64_t>(v);
}

// Reads a run of decimal digits as an id; nullopt on overflow.
std::optional<std::uint64_t> ReadNumber(std::string_view text, std::size_t& i) {
  std::uint64_t value = 0;
  const std::size_t start = i;
  while (i < text.size() && IsDigit(text[i])) {
    const std::uint64_t digit = static_cast<std::uint64_t>(text[i] - '0');
    // Tests before multiplying, so value never wraps. At 1844674407370955161 a next digit of 5
    // still fits and gives the 64-bit maximum; a 6 is refused.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
    ++i;
  }
  if (i == start) return std::nullopt;
  return value;
}

bool PayloadFits(const Packet& p) {
  switch (p.type) {
    case PacketType::Connect:
      return !p.hasData || p.data.is_object();
    case PacketType::Disconnect:
      return !p.hasData;
    case PacketType::Event:
    case PacketType::BinaryEvent:
      // The order matters: data[0] is only looked at once the array is known to be non-empty.
      // ["chat",1] passes, while [] and ["connect"] fail.
      return p.hasData && p.data.is_array() && !p.data.empty() && p.data[0].is_string() &&
             !IsReservedEvent(p.data[0].get_ref<const std::string&>());
    case PacketType::Ack:
    case PacketType::BinaryAck:
      // An answer without an id cannot be matched to a call, so "31[]" passes and "3[]" does not.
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

bool Fill(Json& v, std::vector<std::vector<std::uint8_t>>& attachments, std::vector<bool>& used) {
  if (v.is_object()) {
    if (IsPlaceholder(v)) {
      auto num = v.find("num");
      // Only a non-negative integer counts as an index; -1 and 1.0 are both refused.
      if (num == v.end() || !num->is_number_unsigned()) return false;
      const auto n = num->get<std::uint64_t>();
      // A second reference to the same attachment is refused, because its bytes were moved out by
      // the first.
      if (n >= attachments.size() || used[n]) return false;
      used[n] = true;
      // Assigning to v destroys the object that num points into, which is why n was copied out
      // beforehand.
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

// Writes compact JSON. Invalid UTF-8 is replaced with U+FFFD, where the default handler would
// throw.
std::string Dump(const Json& v) { return v.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

std::optional<EngineFrame> ParseEngineFrame(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const char c = text[0];
  if (c < '0' || c > '6') return std::nullopt;
  // The enum holds the character itself, unlike PacketType in ParsePacket, where '0' is
  // subtracted.
  return EngineFrame{static_cast<EngineType>(c), text.substr(1)};
}

std::optional<OpenInfo> ParseOpen(std::string_view payload, const OpenInfo& fallback) {
  auto value = ParseJson(payload);
  if (!value || !value->is_object()) return std::nullopt;
  constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;
  constexpr std::int64_t kGiB = 1LL << 30;
  // Starts from the fallback, so a missing or non-string sid keeps the fallback's value.
  OpenInfo info = fallback;
  auto sid = value->find("sid");
  if (sid != value->end() && sid->is_string()) info.sid = sid->get<std::string>();
  info.pingIntervalMs = BoundedMember(*value, "pingInterval", fallback.pingIntervalMs, kDayMs);
  info.pingTimeoutMs = BoundedMember(*value, "pingTimeout", fallback.pingTimeoutMs, kDayMs);
  info.maxPayload = BoundedMember(*value, "maxPayload", fallback.maxPayload, kGiB);
  return info;
}

// Reads the parts in their fixed order, with i marking the next unread character. For
// 51-/chat,7["pic",{"_placeholder":true,"num":0}] that gives one attachment, namespace "/chat",
// ack id 7 and the array as data.
std::optional<Packet> ParsePacket(std::string_view text) {
  if (text.empty() || text[0] < '0' || text[0] > '6') return std::nullopt;
  Packet p;
  p.type = static_cast<PacketType>(text[0] - '0');
  std::size_t i = 1;

  if (p.type == PacketType::BinaryEvent || p.type == PacketType::BinaryAck) {
    auto count = ReadNumber(text, i);
    if (!count || i >= text.size() || text[i] != '-') return std::nullopt;
    if (*count > static_cast<std::uint64_t>(kMaxAttachments)) return std::nullopt;
    p.attachments = static_cast<int>(*count);
    ++i;
  }

  if (i < text.size() && text[i] == '/') {
    const std::size_t comma = text.find(',', i);
    // Without a comma the whole rest is the namespace: "1/chat" has no id and no data.
    if (comma == std::string_view::npos) {
      p.nsp = std::string(text.substr(i));
      i = text.size();
    } else {
      p.nsp = std::string(text.substr(i, comma - i));
      i = comma + 1;
    }
  }

  if (i < text.size() && IsDigit(text[i])) {
    auto id = ReadNumber(text, i);
    if (!id) return std::nullopt;
    p.ackId = id;
  }

  if (i < text.size()) {
    auto value = ParseJson(text.substr(i));
    if (!value) return std::nullopt;
    p.data = std::move(*value);
    p.hasData = true;
  }

  // Which parts may be missing depends on the type, so this check waits until all of them are
  // read.
  if (!PayloadFits(p)) return std::nullopt;
  return p;
}

// Every attachment must be used exactly once. On false, data may already be partly filled, so the
// caller should discard it.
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

// Name "chat", args [1,"a"] and id 7 give 427["chat",1,"a"]. Args that are not an array add
// nothing, which leaves just the name. No namespace is written, so the event goes to the default
// one.
std::string EncodeEvent(std::string_view name, const Json& args, std::optional<std::uint64_t> ackId) {
  Json array = Json::array();
  array.push_back(std::string(name));
  if (args.is_array()) {
    for (const auto& a : args) array.push_back(a);
  }
  std::string frame = "42";
  if (ackId) frame += std::to_string(*ackId);
  frame += Dump(array);
  return frame;
}

std::string EncodeConnect(const Json& auth) {
  std::string frame = "40";
  // Anything but an object is left out, giving a bare "40", in line with the rule PayloadFits
  // applies to Connect.
  if (auth.is_object()) frame += Dump(auth);
  return frame;
}

}  // namespace engine::socketio
