// Hand-written format checks.
#include "core/Validate.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace server {
namespace {
// Checks the half-open range [from, to). A range past the end fails instead of being read, and an
// empty one passes, so callers check lengths themselves. Characters go in as unsigned char because
// isalnum and isalpha are undefined for other negative values.
bool AllOf(const std::string& s, std::size_t from, std::size_t to, int (*pred)(int)) {
  if (to > s.size()) return false;
  for (std::size_t i = from; i < to; ++i)
    if (!pred(static_cast<unsigned char>(s[i]))) return false;
  return true;
}
int IsUpperAz(int c) { return c >= 'A' && c <= 'Z'; }
int IsDigit(int c) { return c >= '0' && c <= '9'; }
int IsUpperOrDigit(int c) { return IsUpperAz(c) || IsDigit(c); }
int IsUpiChar(int c) { return std::isalnum(c) || c == '.' || c == '-' || c == '_'; }
int IsAlpha(int c) { return std::isalpha(c); }
}  // namespace

bool ValidPhone(const std::string& p) { return p.size() == 12 && p.rfind("91", 0) == 0 && AllOf(p, 2, 12, IsDigit); }

bool ValidPin(const std::string& p) { return p.size() >= 4 && p.size() <= 8 && AllOf(p, 0, p.size(), IsDigit); }

bool ValidPan(const std::string& p) {
  return p.size() == 10 && AllOf(p, 0, 5, IsUpperAz) && AllOf(p, 5, 9, IsDigit) && AllOf(p, 9, 10, IsUpperAz);
}

bool ValidAadhaar(const std::string& n) { return n.size() == 12 && AllOf(n, 0, 12, IsDigit); }

bool ValidEmail(const std::string& e) {
  const auto at = e.find('@');
  if (at == std::string::npos || at == 0 || e.find('@', at + 1) != std::string::npos) return false;
  if (std::any_of(e.begin(), e.end(), [](unsigned char c) { return std::isspace(c) || c < 0x20; })) return false;
  const auto dot = e.rfind('.');
  return dot != std::string::npos && dot > at + 1 && dot + 1 < e.size();
}

bool ValidUpiId(const std::string& u) {
  const auto at = u.find('@');
  if (at == std::string::npos || at < 2 || u.size() > 100) return false;
  // At least two characters on each side of the @. A second @ fails too, as IsAlpha refuses it.
  return AllOf(u, 0, at, IsUpiChar) && u.size() - at - 1 >= 2 && AllOf(u, at + 1, u.size(), IsAlpha);
}

bool ValidIfsc(const std::string& i) {
  // The length is tested first, so i[4] exists.
  return i.size() == 11 && AllOf(i, 0, 4, IsUpperAz) && i[4] == '0' && AllOf(i, 5, 11, IsUpperOrDigit);
}

bool ValidAccountNumber(const std::string& a) {
  return a.size() >= 6 && a.size() <= 20 && AllOf(a, 0, a.size(), IsDigit);
}

namespace {
std::vector<std::string> NameWords(const std::string& name) {
  std::vector<std::string> words;
  std::string word;
  // The added space ends the last word, so it is stored like the others.
  for (char ch : name + " ") {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == ' ' || c == '.' || c == '\t') {
      if (!word.empty()) words.push_back(std::move(word));
      // A moved-from string has no specified content, so it is emptied before the next word.
      word.clear();
    } else {
      // Only bytes below 0x80 change case; those of multi-byte UTF-8 letters are kept and must
      // match exactly.
      word += static_cast<char>(c < 0x80 ? std::toupper(c) : c);
    }
  }
  return words;
}
}  // namespace

bool SameHolderName(const std::string& a, const std::string& b) {
  const auto x = NameWords(a), y = NameWords(b);
  if (x.empty() || x.size() != y.size()) return false;
  bool written = false;
  for (std::size_t i = 0; i < x.size(); ++i) {
    // Equal single letters go on to the initial test, which accepts them without setting written:
    // "A K" against "A K" is false, while "A Sharma" against "Anil Sharma" is true through the
    // second word.
    if (x[i] == y[i] && x[i].size() > 1) {
      written = true;
      continue;
    }
    const bool initial = (x[i].size() == 1 && y[i].front() == x[i].front()) || (y[i].size() == 1 && x[i].front() == y[i].front());
    if (!initial) return false;
  }
  return written;
}

}  // namespace server
