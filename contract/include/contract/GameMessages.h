// What a game declares about its relayed messages: the "ev" name and the handler it runs on arrival.
#pragma once

#include <string_view>

namespace contract {

// One relayed message a game handles when it arrives from the other phone of the room. The
// handler is the name of the receiving entry point, for logs and the dispatch table.
struct MessageRoute {
  std::string_view ev;
  std::string_view handler;
};

// The other phone's word that its match clock ran out ends ours too, but only once ours has at
// most this long left: the two clocks start apart by a few seconds at most, and a word that comes
// earlier (a lying or broken peer ending the match while ahead) is not taken.
inline constexpr float kClockWordWindowSeconds = 10.0f;

}  // namespace contract
