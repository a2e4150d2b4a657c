// Locale-independent number text: std::to_chars / from_chars never consult the locale.
#include "contract/NumberText.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace contract {

namespace {
template <typename T>
std::string ShortText(T value) {
  // NaN and the infinities have no plain decimal form, so they are written as zero.
  if (!std::isfinite(value)) return "0";
  if (value == 0) return "0";  // also folds -0
  char buf[64];
  // Plain notation keeps "12.5" and "10" readable by any form parser.
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  std::string out(buf, res.ptr);
  // Trimming is only right after a decimal point; without this guard 10 would shrink to 1.
  if (out.find('.') != std::string::npos) {
    while (!out.empty() && out.back() == '0') out.pop_back();
    if (!out.empty() && out.back() == '.') out.pop_back();
  }
  return out;
}
}  // namespace

// Formatting at float width matters: 0.1f gives "0.1", whereas widening it to double first would
// print 0.10000000149011612.
std::string FloatText(float value) { return ShortText(value); }
std::string DoubleText(double value) { return ShortText(value); }

std::optional<double> ParseNumber(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // from_chars does not accept a leading plus sign.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  double value = 0;
  auto res = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be consumed, so "12abc" is rejected although 12 parses; a value out of
  // range sets ec.
  if (res.ec != std::errc{} || res.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace contract
