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

}  // namespace contract
