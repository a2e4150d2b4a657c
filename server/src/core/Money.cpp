// Exact decimal parsing of rupee amounts.
#include "core/Money.h"

namespace server {

std::optional<Paise> ParseRupees(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // At most 16 digits reach the loop below, so even whole * 100 stays under 10^18 and fits in 64
  // bits.
  if (text.empty() || text.size() > 16) return std::nullopt;
  Paise whole = 0;
  std::size_t i = 0;
  int wholeDigits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++wholeDigits) whole = whole * 10 + (text[i] - '0');
  Paise frac = 0;
  int fracDigits = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++fracDigits) {
      // Zeros after the second decimal are counted but add nothing: "1.500" leaves frac at 50.
      if (fracDigits >= 2) {
        if (text[i] != '0') return std::nullopt;  // sub-paisa amounts are refused, not rounded
        continue;
      }
      frac = frac * 10 + (text[i] - '0');
    }
    if (fracDigits == 0) return std::nullopt;
  }
  // Refuses a sign, an exponent or other text left over, and an amount such as ".5" without a
  // whole part.
  if (i != text.size() || wholeDigits == 0) return std::nullopt;
  // One decimal means tens of paise: the 5 of "12.5" becomes 50.
  if (fracDigits == 1) frac *= 10;
  const Paise total = whole * 100 + frac;
  if (total > kMaxAmount) return std::nullopt;
  return total;
}

nlohmann::json RupeesJson(Paise amount) {
  if (amount % 100 == 0) return amount / 100;
  return static_cast<double>(amount) / 100.0;
}

std::string RupeesText(Paise amount) {
  // The sign is kept apart because -50 / 100 is 0 and would lose it; -50 gives "-0.5".
  std::string sign = amount < 0 ? "-" : "";
  const Paise a = amount < 0 ? -amount : amount;
  std::string text = sign + std::to_string(a / 100);
  const Paise frac = a % 100;
  if (frac != 0) {
    text += '.';
    // The tens digit is written even when zero: 1205 gives "12.05".
    text += static_cast<char>('0' + frac / 10);
    if (frac % 10 != 0) text += static_cast<char>('0' + frac % 10);
  }
  return text;
}

}  // namespace server
