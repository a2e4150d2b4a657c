// Percent-encoding for queries and form bodies.
#include "engine/net/http/PercentEncoding.h"

namespace engine {

// Works byte by byte, so a multi-byte UTF-8 character becomes several escapes: the bytes C3 A9
// give "%C3%A9". A space becomes "%20", not "+".
std::string PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (char ch : text) {
    // Where char is signed, a byte from 0x80 up would be negative and the shift below would index
    // outside kHex.
    const auto c = static_cast<unsigned char>(ch);
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
  return out;
}

std::string EncodePairs(const NameValues& pairs) {
  std::string out;
  for (const auto& [name, value] : pairs) {
    if (!out.empty()) out.push_back('&');
    out += PercentEncode(name);
    out.push_back('=');
    out += PercentEncode(value);
  }
  return out;
}

// The pairs must go in front of any fragment: "/p?a=1#top" with b=2 is cut at '#', gets "&b=2",
// and ends as "/p?a=1&b=2#top".
std::string AppendQuery(std::string_view url, const NameValues& pairs) {
  std::string out(url);
  if (pairs.empty()) return out;
  const auto fragment = out.find('#');
  std::string tail;
  if (fragment != std::string::npos) {
    tail = out.substr(fragment);
    out.resize(fragment);
  }
  if (out.find('?') == std::string::npos) {
    out.push_back('?');
  } else if (out.back() != '?' && out.back() != '&') {
    out.push_back('&');
  }
  return out + EncodePairs(pairs) + tail;
}

}  // namespace engine
