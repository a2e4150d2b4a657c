// Backend paths and the bearer-header rule by path.
#pragma once

#include <string_view>

namespace contract {

inline constexpr std::string_view kApiPrefix = "/api/v1/";

// True when a request to `path` carries "Authorization: Bearer <token>".
// Groups players/, payments/, transactions/, notifications/ and games/ carry it;
// auth/ carries none except the profile page's phone-code verification, which the
// caller asks for explicitly. Inside players/, the PIN check and the winner feed
// carry none.
bool PathNeedsBearer(std::string_view path);

}  // namespace contract
