// URL splitting for the Socket.IO address; strict, since the URL comes from settings.
#include "engine/net/socketio/Address.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

namespace engine::socketio {
namespace {

// Only the text is lowered, so the prefix has to be passed in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

// The limit of five digits keeps std::stoi from overflowing: the largest value it can see is
// 99999, which the range check then refuses. Port 0 is refused too.
bool ValidPort(std::string_view port) {
  if (port.empty() || port.size() > 5) return false;
  if (!std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  const int value = std::stoi(std::string(port));
  return value > 0 && value <= 65535;
}

}  // namespace

bool IsIpLiteral(std::string_view host) {
  // inet_pton needs a terminated string, which a view does not promise. The buffer's 16 bytes hold
  // the larger, IPv6 result.
  const std::string h(host);
  unsigned char buf[16];
  return inet_pton(AF_INET, h.c_str(), buf) == 1 || inet_pton(AF_INET6, h.c_str(), buf) == 1;
}

std::optional<Address> ParseAddress(std::string_view url, std::string_view path, std::string_view query) {
  for (char c : url) {
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return std::nullopt;
  }
  Address a;
  std::string_view rest;
  if (StartsWithNoCase(url, "https://")) {
    a.tls = true;
    rest = url.substr(8);
  } else if (StartsWithNoCase(url, "wss://")) {
    a.tls = true;
    rest = url.substr(6);
  } else if (StartsWithNoCase(url, "http://")) {
    rest = url.substr(7);
  } else if (StartsWithNoCase(url, "ws://")) {
    rest = url.substr(5);
  } else {
    return std::nullopt;
  }

  const std::size_t slash = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, slash);
  std::string_view prefix = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
  // Only the authority is searched, so an '@' in the path is still accepted.
  if (authority.find('@') != std::string_view::npos) return std::nullopt;
  // A query or fragment in the base URL has no place in our target.
  prefix = prefix.substr(0, prefix.find_first_of("?#"));

  std::string_view port;
  if (!authority.empty() && authority.front() == '[') {
    // The colons inside an IPv6 literal are not port separators, so the port is looked for only
    // after the closing bracket.
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    a.host = std::string(authority.substr(1, close - 1));
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return std::nullopt;
      port = after.substr(1);
      if (!ValidPort(port)) return std::nullopt;
    }
    if (!IsIpLiteral(a.host)) return std::nullopt;
  } else {
    // An IPv6 address without brackets fails here: "::1" splits into an empty host and the port
    // ":1", which ValidPort refuses. A bare trailing colon fails as well, because the port is
    // empty.
    const std::size_t colon = authority.find(':');
    a.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) {
      port = authority.substr(colon + 1);
      if (!ValidPort(port)) return std::nullopt;
    }
  }
  if (a.host.empty()) return std::nullopt;

  a.port = port.empty() ? (a.tls ? "443" : "80") : std::string(port);
  const bool v6 = a.host.find(':') != std::string::npos;
  a.hostHeader = v6 ? "[" + a.host + "]" : a.host;
  if (!port.empty()) a.hostHeader += ":" + std::string(port);

  // Dropping trailing slashes avoids a double one at the joint: "/base/" with the path "/mgpio/"
  // gives "/base/mgpio/".
  std::string base(prefix);
  while (!base.empty() && base.back() == '/') base.pop_back();
  std::string p(path);
  if (p.empty() || p.front() != '/') p.insert(p.begin(), '/');
  a.target = base + p;
  if (!query.empty()) a.target += "?" + std::string(query);
  return a;
}

}  // namespace engine::socketio
