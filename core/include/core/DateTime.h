// Date-time texts of the backend, read into UTC time points.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace core {

using DateTime = std::chrono::sys_time<std::chrono::milliseconds>;

// 0001-01-01T00:00:00: what a text that cannot be read gives.
DateTime MinDateTime();

// No side effects. Reads "yyyy-MM-dd", optionally followed by 'T' or ' ' and
// "HH:mm[:ss[.fff...]]", optionally followed by "Z" or an offset "+hh:mm" / "-hhmm";
// "/" may stand for "-" in the date. A text without an offset is taken as UTC.
// nullopt for anything else, including impossible dates and times.
std::optional<DateTime> ParseDateTime(std::string_view text);

// No side effects. "yyyy-MM-ddTHH:mm:ss.fffZ".
std::string FormatDateTime(DateTime when);

}  // namespace core
