// Where a Socket.IO connection goes: scheme, host, port and the request target.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine::socketio {

struct Address {
  bool tls = false;
  std::string host;        // without brackets for an IPv6 literal
  std::string port;        // always set: from the URL or the scheme's default
  std::string hostHeader;  // host[:port] as the Host header wants it
  std::string target;      // path + "?" + query
};

// Accepts http, https, ws and wss URLs ("https://host:8443", "ws://127.0.0.1:3000/base").
// A path in the URL is kept as a prefix in front of `path`. nullopt for anything else
// (other schemes, no host, a bad port, user info, spaces or control characters).
std::optional<Address> ParseAddress(std::string_view url, std::string_view path, std::string_view query);

// True when host is a numeric IPv4 or IPv6 address (no SNI is sent for those).
bool IsIpLiteral(std::string_view host);

}  // namespace engine::socketio
