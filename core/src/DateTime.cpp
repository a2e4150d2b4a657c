// A small strict reader for ISO-style date-times.
#include "core/DateTime.h"

#include <cctype>
#include <cstdio>

namespace core {

namespace {
using namespace std::chrono;

// Parses ISO-style date-times into UTC instants and formats them back. ParseDateTime trims the
// text, then walks it once from left to right with a Reader, which only borrows the characters and
// keeps its position between calls. Offset carries on with the same Reader where the time of day
// ends. A failed Digits call may already have consumed characters, so callers give up at that
// point instead of trying another form. For years 1 to 9999, FormatDateTime writes a shape that
// ParseDateTime accepts.
class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}
  bool Done() const { return i_ == s_.size(); }
  bool Peek(char c) const { return i_ < s_.size() && s_[i_] == c; }
  bool Take(char c) {
    if (!Peek(c)) return false;
    ++i_;
    return true;
  }
  bool TakeAny(std::string_view set, char* got) {
    if (i_ >= s_.size() || set.find(s_[i_]) == std::string_view::npos) return false;
    *got = s_[i_++];
    return true;
  }
  // Exactly n digits.
  bool Digits(int n, int* out) {
    int v = 0;
    for (int k = 0; k < n; ++k) {
      if (i_ >= s_.size() || !std::isdigit(static_cast<unsigned char>(s_[i_]))) return false;
      v = v * 10 + (s_[i_++] - '0');
    }
    *out = v;
    return true;
  }
  // One or more digits as a fraction of a second, in milliseconds (extra digits cut).
  bool Fraction(int* ms) {
    int v = 0, n = 0;
    while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) {
      // Digits past the third are consumed but not counted, so "1239" gives 123 and a long
      // fraction cannot overflow v.
      if (n < 3) v = v * 10 + (s_[i_] - '0');
      ++n;
      ++i_;
    }
    // Scales short fractions up: "5" means five tenths and becomes 500.
    for (int k = n; k < 3; ++k) v *= 10;
    *ms = v;
    return n > 0;
  }

 private:
  std::string_view s_;
  std::size_t i_ = 0;
};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// "Z", "+hh:mm", "+hhmm", "+hh" into minutes east of UTC.
bool Offset(Reader& r, int* minutes) {
  *minutes = 0;
  // A time without an offset counts as UTC.
  if (r.Done()) return true;
  if (r.Take('Z') || r.Take('z')) return r.Done();
  char sign = 0;
  if (!r.TakeAny("+-", &sign)) return false;
  int hh = 0, mm = 0;
  if (!r.Digits(2, &hh)) return false;
  if (!r.Done()) {
    r.Take(':');
    if (!r.Digits(2, &mm)) return false;
  }
  if (!r.Done() || hh > 14 || mm > 59) return false;
  *minutes = (sign == '-' ? -1 : 1) * (hh * 60 + mm);
  return true;
}
}  // namespace

DateTime MinDateTime() {
  return DateTime{sys_days{year{1} / January / 1}.time_since_epoch()};
}

std::optional<DateTime> ParseDateTime(std::string_view text) {
  Reader r(Trim(text));
  int y = 0, mo = 0, d = 0;
  char sep = 0;
  // Taking sep again forces both date marks to be the same, so "2024-05/01" is refused.
  if (!r.Digits(4, &y) || !r.TakeAny("-/", &sep) || !r.Digits(2, &mo) || !r.Take(sep) ||
      !r.Digits(2, &d)) {
    return std::nullopt;
  }
  const year_month_day date{year{y}, month{static_cast<unsigned>(mo)},
                            day{static_cast<unsigned>(d)}};
  // ok() refuses days such as 2023-02-29 but accepts year 0, hence the separate check on y.
  if (y < 1 || !date.ok()) return std::nullopt;

  int hh = 0, mi = 0, ss = 0, ms = 0, offset = 0;
  if (!r.Done()) {
    char tsep = 0;
    if (!r.TakeAny("T ", &tsep) || !r.Digits(2, &hh) || !r.Take(':') || !r.Digits(2, &mi)) {
      return std::nullopt;
    }
    if (r.Take(':')) {
      if (!r.Digits(2, &ss)) return std::nullopt;
      if (r.Take('.') && !r.Fraction(&ms)) return std::nullopt;
    }
    if (hh > 23 || mi > 59 || ss > 59) return std::nullopt;
    if (!Offset(r, &offset)) return std::nullopt;
  }
  DateTime when{sys_days{date}.time_since_epoch()};
  // The offset is east of UTC, so it is subtracted: 10:00+05:30 has offset 330 and becomes 04:30
  // UTC.
  when += hours{hh} + minutes{mi} + seconds{ss} + milliseconds{ms} - minutes{offset};
  return when;
}

std::string FormatDateTime(DateTime when) {
  // Rounding down, not towards zero, keeps the time of day non-negative before 1970: one
  // millisecond before the epoch is 23:59:59.999 of the previous day.
  const auto dayPoint = floor<days>(when);
  const year_month_day date{dayPoint};
  const hh_mm_ss<milliseconds> tod{when - dayPoint};
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(tod.hours().count()), static_cast<int>(tod.minutes().count()),
                static_cast<int>(tod.seconds().count()),
                static_cast<int>(tod.subseconds().count()));
  return buf;
}

}  // namespace core
