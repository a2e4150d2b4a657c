// Amounts: integer paise inside, rupee decimal text or JSON numbers on the wire.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace server {

using Paise = std::int64_t;

// The largest single amount the service accepts (one crore rupees).
inline constexpr Paise kMaxAmount = 10'000'000LL * 100;

// "12.5" -> 1250, "10" -> 1000, "0.05" -> 5. Digits with at most two decimals, no sign,
// no exponent, at most kMaxAmount; anything else is nullopt.
std::optional<Paise> ParseRupees(std::string_view text);
// JSON number of rupees (12.5), exact for whole paise.
nlohmann::json RupeesJson(Paise amount);
// Shortest decimal text of rupees ("12.5", "10").
std::string RupeesText(Paise amount);

}  // namespace server
