// Local wall-clock time and calendar dates.
#include "core/LocalClock.h"

#include <chrono>
#include <cstdio>

namespace core {

// Supplies the local time, from the given clock if one is set and otherwise from the system, and
// turns it into time and date texts. DaysBetween reads such date texts back and counts calendar
// days.
std::tm LocalNow(const LocalClock& clock) {
  if (clock) return clock();
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return t;
}

std::string TimeOfDayText(const std::tm& t) {
  char s[16];
  std::snprintf(s, sizeof s, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
  return s;
}

std::string DateText(const std::tm& t) {
  char s[16];
  std::snprintf(s, sizeof s, "%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
  return s;
}

namespace {
bool ReadDate(const std::string& text, std::chrono::sys_days& out) {
  int y = 0;
  unsigned m = 0, d = 0;
  char tail = 0;
  // The trailing %c must find nothing: "2024-5-01x" has ten characters but converts four items and
  // is refused.
  if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2u-%2u%c", &y, &m, &d, &tail) != 3) return false;
  const std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
  if (!ymd.ok()) return false;
  out = std::chrono::sys_days{ymd};
  return true;
}
}  // namespace

// From 2024-02-28 to 2024-03-01 is 2; swapping the dates gives -2.
long DaysBetween(const std::string& fromDate, const std::string& toDate) {
  std::chrono::sys_days a, b;
  if (!ReadDate(fromDate, a) || !ReadDate(toDate, b)) return kNoDate;
  return static_cast<long>((b - a).count());
}

}  // namespace core
