// The opener's allow-list of address schemes.
#include "engine/os/AddressRules.h"

#include <array>
#include <cctype>

namespace engine {

bool IsOpenableAddress(std::string_view address) {
  static constexpr std::array<std::string_view, 6> kSchemes = {"http", "https", "mailto", "tel", "upi", "market"};
  for (char c : address) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  const auto colon = address.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  const std::string_view scheme = address.substr(0, colon);
  for (std::string_view allowed : kSchemes) {
    if (scheme.size() != allowed.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(scheme[i])) != allowed[i]) same = false;
    }
    if (same) return colon + 1 < address.size();
  }
  return false;
}

}  // namespace engine
