// Decimal text of numbers for the wire: point separator, shortest form, locale-free.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace contract {

// "12.5", "10", "0.1", "-3": the shortest text that reads back as the same float.
std::string FloatText(float value);
// As FloatText for doubles.
std::string DoubleText(double value);
// Parses decimal text ("12.5", " 10 ", "1e3") whatever the process locale; nullopt
// when the text is not a number.
std::optional<double> ParseNumber(std::string_view text);

}  // namespace contract
