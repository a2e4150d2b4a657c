// Which addresses may be handed to the system's opener.
#pragma once

#include <string_view>

namespace engine {

// No side effects. True for http, https, mailto, tel, upi and market addresses without
// control characters: an address from a server or a banner must not reach local files,
// other handlers or the opener's own options.
bool IsOpenableAddress(std::string_view address);

}  // namespace engine
