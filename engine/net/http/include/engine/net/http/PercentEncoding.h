// Percent-encoding of query and form values (RFC 3986 unreserved characters stay as they are).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

using NameValues = std::vector<std::pair<std::string, std::string>>;

// No side effects. Every byte outside A-Z a-z 0-9 - . _ ~ becomes %XX (space is %20).
std::string PercentEncode(std::string_view text);

// No side effects. name=value pairs joined by '&', both sides encoded, in the given order.
std::string EncodePairs(const NameValues& pairs);

// No side effects. url with the pairs appended as a query ('?' or '&' as the url needs).
std::string AppendQuery(std::string_view url, const NameValues& pairs);

}  // namespace engine
