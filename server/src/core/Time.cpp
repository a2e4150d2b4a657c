// UTC text of times and local time of day.
#include "core/Time.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace server {

Millis SystemNowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string IsoTimeMs(Millis ms) {
  const std::time_t secs = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms % 1000));
  return buf;
}

std::optional<Millis> ParseIsoTime(const std::string& text) {
  int y, mo, d, h, mi, s, n = 0;
  // %n stores how many characters were read and is not counted among the six results; for
  // "2024-01-02T03:04:05" it is 19, where the fraction or the Z must follow.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &n) != 6) return std::nullopt;
  int frac = 0;
  std::size_t pos = static_cast<std::size_t>(n);
  if (pos < text.size() && text[pos] == '.') {
    int digits = 0;
    ++pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      // Digits past the third are dropped, not rounded: ".1239" gives 123.
      if (digits < 3) frac = frac * 10 + (text[pos] - '0');
      ++digits;
      ++pos;
    }
    // Scales a short fraction to milliseconds: ".5" becomes 500.
    while (digits < 3) { frac *= 10; ++digits; }
  }
  // The Z must be the last character. When the text ends without one, pos equals the size and the
  // first test refuses it before text[pos] is looked at.
  if (pos != text.size() - 1 || text[pos] != 'Z') return std::nullopt;
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  // timegm reads the fields as UTC; mktime would shift them by the local zone.
  return static_cast<Millis>(timegm(&tm)) * 1000 + frac;
}

int LocalSecondsOfDay(Millis ms) {
  const std::time_t secs = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  // Uses the time zone of the process, so the same ms gives different results on hosts set to
  // different zones.
  localtime_r(&secs, &tm);
  return tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
}

}  // namespace server
