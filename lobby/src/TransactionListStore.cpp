// Reading the transaction list and its dates.
#include "lobby/TransactionListStore.h"

#include <algorithm>
#include <cctype>
#include <ctime>

namespace lobby {

namespace {

// Reads transactions from JSON into records made of text, and turns their timestamps into display
// dates. Member lets a field arrive as a string or a number, and a missing or other value becomes
// empty, so one odd field does not lose the whole list. TransactionDateText is strict and converts
// to local time, while ShortDateText just rearranges the text.
std::string Member(const nlohmann::json& e, const char* key) {
  auto it = e.find(key);
  if (it == e.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number()) return it->dump();
  return {};
}

// The caller must make sure that from + n lies within s, since s[i] is not bounds-checked.
bool Digits(const std::string& s, std::size_t from, std::size_t n) {
  for (std::size_t i = from; i < from + n; ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

// stoi throws on text without digits, so call this after Digits has accepted the same range.
int Num(const std::string& s, std::size_t from, std::size_t n) { return std::stoi(s.substr(from, n)); }

}  // namespace

std::vector<TransactionListStore> ParseTransactionList(const nlohmann::json& data) {
  std::vector<TransactionListStore> out;
  if (!data.is_array()) return out;
  for (const auto& e : data) {
    if (!e.is_object()) {
      // An entry that is not an object becomes an empty record, so the result keeps the length and
      // order of the answer.
      out.emplace_back();
      continue;
    }
    out.push_back({Member(e, "paymentStatus"), Member(e, "logType"), Member(e, "_id"), Member(e, "amount"),
                   Member(e, "transactionType"), Member(e, "note"), Member(e, "createdAt")});
  }
  return out;
}

std::vector<TransactionListStore> ParseTransactionAnswer(const nlohmann::json& answer) {
  const auto data = answer.find("data");
  return data != answer.end() ? ParseTransactionList(*data) : std::vector<TransactionListStore>{};
}

// The length test comes first and || stops at the first failure, so the fixed positions after it
// are within the string.
std::optional<std::string> TransactionDateText(const std::string& s) {
  // Exactly yyyy-MM-ddTHH:mm:ss.fffZ.
  if (s.size() != 24 || !Digits(s, 0, 4) || s[4] != '-' || !Digits(s, 5, 2) || s[7] != '-' || !Digits(s, 8, 2) ||
      s[10] != 'T' || !Digits(s, 11, 2) || s[13] != ':' || !Digits(s, 14, 2) || s[16] != ':' || !Digits(s, 17, 2) ||
      s[19] != '.' || !Digits(s, 20, 3) || s[23] != 'Z')
    return std::nullopt;
  std::tm utc{};
  // tm counts years from 1900 and months from 0.
  utc.tm_year = Num(s, 0, 4) - 1900;
  utc.tm_mon = Num(s, 5, 2) - 1;
  utc.tm_mday = Num(s, 8, 2);
  utc.tm_hour = Num(s, 11, 2);
  utc.tm_min = Num(s, 14, 2);
  utc.tm_sec = Num(s, 17, 2);
  // timegm carries surplus over instead of failing: hour 25 would become 01:00 of the next day.
  // Second 60 is let through for leap seconds.
  if (utc.tm_mon > 11 || utc.tm_mday < 1 || utc.tm_mday > 31 || utc.tm_hour > 23 || utc.tm_min > 59 || utc.tm_sec > 60)
    return std::nullopt;
  // The trailing Z means UTC, which timegm reads; localtime_r then moves it to the device's zone,
  // so the day can change too.
  const std::time_t t = ::timegm(&utc);
  std::tm local{};
  if (t == static_cast<std::time_t>(-1) || ::localtime_r(&t, &local) == nullptr) return std::nullopt;
  char buf[32];
  std::strftime(buf, sizeof buf, "%d-%m-%Y, %H:%M:%S", &local);
  return std::string(buf);
}

// Turns yyyy-MM-dd into dd/MM/yyyy with no zone conversion. Text with fewer than three parts comes
// back unchanged, apart from anything after a 'T'.
std::string ShortDateText(const std::string& createdAt) {
  const std::string date = createdAt.substr(0, createdAt.find('T'));
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (;;) {
    const auto dash = date.find('-', from);
    // With no further dash the length is huge, and substr cuts it to the rest of the text, which
    // is the last part.
    parts.push_back(date.substr(from, dash - from));
    if (dash == std::string::npos) break;
    from = dash + 1;
  }
  if (parts.size() < 3) return date;
  return parts[2] + "/" + parts[1] + "/" + parts[0];
}

// Removes every double quote, including those inside the text.
std::string StripQuotes(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
  return text;
}

}  // namespace lobby
