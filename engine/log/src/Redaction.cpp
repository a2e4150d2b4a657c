// Credential masking by field name; a plain scanner, since log lines may hold long bodies.
#include "engine/log/Redaction.h"

#include <array>
#include <cctype>

namespace engine {
namespace {

// Copies log text while replacing credential values by the mask, in one pass from left to right.
// MaskCredentialFields picks a matcher from the current character: a quote tries a JSON member,
// the start of a name tries a form field and then a bearer credential. A matcher that succeeds
// appends the kept name and the mask to the output and returns where its value ended; one that
// fails returns 0 and must leave the output untouched, because the caller then copies a single
// character and moves on. MaskValue is separate and replaces a known value wherever it stands.
constexpr std::array<std::string_view, 8> kFieldNames = {
    "token", "firebaseToken", "idToken", "pin", "otp", "code", "password", "Authorization"};

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The casts matter: std::tolower is undefined for negative values, which bytes of UTF-8 text
    // can be where char is signed.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

bool IsCredentialName(std::string_view name) {
  for (std::string_view field : kFieldNames) {
    if (EqualsIgnoreCase(name, field)) return true;
  }
  return false;
}

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::size_t SkipSpaces(std::string_view text, std::size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  return at;
}

// "name" : "value" or "name": 1234. Returns the end of the value, or 0 when no match.
std::size_t MatchJsonMember(std::string_view text, std::size_t at, std::string& out) {
  const std::size_t close = text.find('"', at + 1);
  if (close == std::string_view::npos || close - at - 1 > 32) return 0;
  if (!IsCredentialName(text.substr(at + 1, close - at - 1))) return 0;
  std::size_t pos = SkipSpaces(text, close + 1);
  if (pos >= text.size() || text[pos] != ':') return 0;
  pos = SkipSpaces(text, pos + 1);
  if (pos >= text.size()) return 0;
  std::size_t end = pos;
  if (text[pos] == '"') {
    end = pos + 1;
    while (end < text.size() && text[end] != '"') end += (text[end] == '\\') ? 2 : 1;
    // Steps past the closing quote. A value cut off before its quote, or ending in a backslash
    // that made the loop jump beyond the text, is clamped to the end and masked whole.
    end = std::min(end + 1, text.size());
    out.append(text.substr(at, pos + 1 - at)).append(kMasked).push_back('"');
    return end;
  }
  while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) ||
                               text[end] == '-' || text[end] == '.')) {
    ++end;
  }
  if (end == pos) return 0;  // null, an object: nothing secret to hide
  out.append(text.substr(at, pos - at)).append(kMasked);
  return end;
}

// name=value in form or query text, at the start of a field. Returns the end, or 0.
std::size_t MatchFormField(std::string_view text, std::size_t at, std::string& out) {
  std::size_t eq = at;
  while (eq < text.size() && IsNameChar(text[eq])) ++eq;
  if (eq == at || eq >= text.size() || text[eq] != '=') return 0;
  if (!IsCredentialName(text.substr(at, eq - at))) return 0;
  std::size_t end = eq + 1;
  while (end < text.size() && text[end] != '&' && text[end] != ' ' && text[end] != '\n') ++end;
  out.append(text.substr(at, eq + 1 - at)).append(kMasked);
  return end;
}

// "Bearer xyz": the credential runs to the next space, quote or comma.
std::size_t MatchBearer(std::string_view text, std::size_t at, std::string& out) {
  constexpr std::string_view kBearer = "bearer ";
  // Asks for at least one character after the prefix, so a text ending in "Bearer " is left as it
  // is.
  if (text.size() - at <= kBearer.size() || !EqualsIgnoreCase(text.substr(at, kBearer.size()), kBearer)) {
    return 0;
  }
  std::size_t end = at + kBearer.size();
  while (end < text.size() && text[end] != ' ' && text[end] != '"' && text[end] != ',' &&
         text[end] != '\'' && text[end] != '\n') {
    ++end;
  }
  if (end == at + kBearer.size()) return 0;
  out.append(text.substr(at, kBearer.size())).append(kMasked);
  return end;
}

}  // namespace

std::string MaskCredentialFields(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    // Keeps a match from starting inside a longer name: in "spin=3" the "pin" follows a name
    // character, so the value stays readable.
    const bool fieldStart = i == 0 || !IsNameChar(text[i - 1]);
    std::size_t end = 0;
    if (text[i] == '"') {
      end = MatchJsonMember(text, i, out);
    } else if (fieldStart && IsNameChar(text[i])) {
      end = MatchFormField(text, i, out);
      if (!end) end = MatchBearer(text, i, out);
    }
    if (end) {
      i = end;
    } else {
      out.push_back(text[i++]);
    }
  }
  return out;
}

std::string MaskValue(std::string_view text, std::string_view secret) {
  // An empty secret is found at every position without moving the search on, so the loop below
  // would never end.
  if (secret.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  for (std::size_t hit = text.find(secret); hit != std::string_view::npos; hit = text.find(secret, from)) {
    out.append(text.substr(from, hit - from)).append(kMasked);
    // Continues behind the hit, so matches do not overlap: masking "abab" in "xababab" gives
    // "x***ab".
    from = hit + secret.size();
  }
  out.append(text.substr(from));
  return out;
}

}  // namespace engine
