// Wall-clock helpers: milliseconds since the epoch and the wire's UTC text form.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace server {

using Millis = std::int64_t;
// The service's clock; tests inject a manual one.
using Clock = std::function<Millis()>;

Millis SystemNowMs();
// "yyyy-MM-ddTHH:mm:ss.fffZ" in UTC.
std::string IsoTimeMs(Millis ms);
// Reads the form above (milliseconds optional); nullopt when it does not match.
std::optional<Millis> ParseIsoTime(const std::string& text);
// Seconds of the local time of day (hour * 3600 + minute * 60 + second).
int LocalSecondsOfDay(Millis ms);

inline constexpr Millis kSecond = 1000;
inline constexpr Millis kMinute = 60 * kSecond;
inline constexpr Millis kHour = 60 * kMinute;
inline constexpr Millis kDay = 24 * kHour;

}  // namespace server
