// Date of birth, gender and text cutting rules.
#include "social/ProfileRules.h"


namespace social {

// Holds the profile's plain rules, with no shared state: checking a birth date against a given
// day, mapping gender names to indexes and back, and shortening text. A date passes if it exists
// in the calendar and is not after today.
bool IsValidDOB(std::string_view text, const std::tm& today) {
  // The shape ^\d{2}-\d{2}-\d{4}$, ASCII digits only.
  const std::string s(text);
  if (s.size() != 10 || s[2] != '-' || s[5] != '-') return false;
  for (std::size_t i : {0, 1, 3, 4, 6, 7, 8, 9})
    if (s[i] < '0' || s[i] > '9') return false;
  const int day = std::stoi(s.substr(0, 2)), month = std::stoi(s.substr(3, 2)), year = std::stoi(s.substr(6, 4));
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return false;
  // tm counts years from 1900 and months from 0.
  const int ty = today.tm_year + 1900, tm = today.tm_mon + 1, td = today.tm_mday;
  if (year != ty) return year < ty;
  if (month != tm) return month < tm;
  return day <= td;
}

int GenderIndex(std::string_view gender) {
  if (gender == "female") return 1;
  if (gender == "other") return 2;
  // Unknown or empty names fall back to 0, which GenderName turns into male.
  return 0;
}

std::string GenderName(int index) {
  switch (index) {
    case 1: return "female";
    case 2: return "other";
    default: return "male";
  }
}

std::string CutText(std::string_view text, std::size_t limit) {
  std::string plain;
  for (char c : text)
    if (c != '"') plain += c;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    // UTF-8 continuation bytes are not counted, so a cut never splits a character. With limit 3,
    // abc stays whole and abcd becomes abc... with the dots on top of the limit.
    if ((static_cast<unsigned char>(plain[i]) & 0xC0) == 0x80) continue;
    if (chars == limit) return plain.substr(0, i) + "...";
    ++chars;
  }
  return plain;
}

}  // namespace social
