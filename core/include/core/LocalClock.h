// The device's local wall-clock date and time, replaceable for tests.
#pragma once

#include <ctime>
#include <functional>
#include <string>

namespace core {

// Gives the local calendar time; an empty one reads the device clock.
using LocalClock = std::function<std::tm()>;

// No side effects. The local time now, from clock or, when it is empty, the device.
std::tm LocalNow(const LocalClock& clock);
// No side effects. "HH:mm:ss" and "yyyy-MM-dd" of a local time.
std::string TimeOfDayText(const std::tm& t);
std::string DateText(const std::tm& t);
// No side effects. Whole days from a "yyyy-MM-dd" date to another; nullopt-like -1000000 when
// either does not read as a date.
long DaysBetween(const std::string& fromDate, const std::string& toDate);
constexpr long kNoDate = -1000000;

}  // namespace core
