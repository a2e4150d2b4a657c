// The relay's quick road: the parts of a plain "sendToRoom" event, found in the packet's own
// text so the relayed data is forwarded as received, never parsed into a tree and re-encoded.
#pragma once

#include <optional>
#include <string_view>

namespace realtime {

struct RelayParts {
  std::string_view room;  // string contents, without escapes
  std::string_view ev;    // string contents, without escapes
  std::string_view data;  // JSON text of the "data" member; empty when there is none
};

// For a Socket.IO packet (an Engine.IO message's payload) of the form
// 2["sendToRoom",{...}] with no namespace and no ack id, whose JSON is valid and within the
// peer nesting limit, and whose "room" and "ev" are strings without escapes: its parts.
// nullopt for everything else, which then takes the full parse.
std::optional<RelayParts> ScanSendToRoom(std::string_view packet);

}  // namespace realtime
