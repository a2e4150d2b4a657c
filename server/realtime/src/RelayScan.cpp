#include "realtime/RelayScan.h"

#include "contract/Realtime.h"
#include "contract/SocketIo.h"

namespace realtime {

namespace {

namespace wire = ::contract::socketio;

// The text has been checked to be valid JSON, so these walkers only find ends.
std::size_t SkipSpace(std::string_view t, std::size_t i) {
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r')) ++i;
  return i;
}

// From an opening quote to just past the closing one.
std::size_t SkipString(std::string_view t, std::size_t i) {
  for (++i; i < t.size(); ++i) {
    if (t[i] == '\\') {
      ++i;
    } else if (t[i] == '"') {
      return i + 1;
    }
  }
  return t.size();
}

std::size_t SkipValue(std::string_view t, std::size_t i) {
  if (i >= t.size()) return i;
  if (t[i] == '"') return SkipString(t, i);
  if (t[i] == '{' || t[i] == '[') {
    int depth = 0;
    while (i < t.size()) {
      const char c = t[i];
      if (c == '"') {
        i = SkipString(t, i);
        continue;
      }
      if (c == '{' || c == '[') ++depth;
      if ((c == '}' || c == ']') && --depth == 0) return i + 1;
      ++i;
    }
    return i;
  }
  while (i < t.size() && t[i] != ',' && t[i] != '}' && t[i] != ']' && t[i] != ' ' && t[i] != '\t' && t[i] != '\n' &&
         t[i] != '\r')
    ++i;
  return i;
}

// The contents of a string starting at i when it holds no escape; sets i past it.
std::optional<std::string_view> PlainString(std::string_view t, std::size_t& i) {
  if (i >= t.size() || t[i] != '"') return std::nullopt;
  const std::size_t end = SkipString(t, i);
  const std::string_view inner = t.substr(i + 1, end - i - 2);
  if (inner.find('\\') != std::string_view::npos) return std::nullopt;
  i = end;
  return inner;
}

}  // namespace

std::optional<RelayParts> ScanSendToRoom(std::string_view packet) {
  if (packet.size() < 2 || packet[0] != '2' || packet[1] != '[') return std::nullopt;
  const std::string_view t = packet.substr(1);
  if (!wire::DepthWithin(t, wire::kMaxPeerJsonDepth) || !wire::Json::accept(t.begin(), t.end())) return std::nullopt;

  std::size_t i = SkipSpace(t, 1);
  auto name = PlainString(t, i);
  if (!name || *name != contract::rt::kSendToRoom) return std::nullopt;
  i = SkipSpace(t, i);
  if (i >= t.size() || t[i] != ',') return std::nullopt;
  i = SkipSpace(t, i + 1);
  if (i >= t.size() || t[i] != '{') return std::nullopt;
  ++i;

  RelayParts parts;
  bool room = false;
  bool ev = false;
  for (;;) {
    i = SkipSpace(t, i);
    if (i < t.size() && t[i] == '}') break;
    auto key = PlainString(t, i);
    if (!key) return std::nullopt;
    i = SkipSpace(t, i);
    if (i >= t.size() || t[i] != ':') return std::nullopt;
    i = SkipSpace(t, i + 1);
    // A repeated member counts as its last occurrence, as the full parse takes it.
    if (*key == contract::rt::kRoom || *key == contract::rt::kEv) {
      auto value = PlainString(t, i);
      if (!value) return std::nullopt;
      (*key == contract::rt::kRoom ? parts.room : parts.ev) = *value;
      (*key == contract::rt::kRoom ? room : ev) = true;
    } else {
      const std::size_t start = i;
      i = SkipValue(t, i);
      if (*key == contract::rt::kData) parts.data = t.substr(start, i - start);
    }
    i = SkipSpace(t, i);
    if (i < t.size() && t[i] == ',') {
      ++i;
      continue;
    }
    if (i < t.size() && t[i] == '}') break;
    return std::nullopt;
  }
  // Only the two elements; anything more takes the full parse.
  i = SkipSpace(t, i + 1);
  if (i >= t.size() || t[i] != ']' || !room || !ev) return std::nullopt;
  return parts;
}

}  // namespace realtime
