// Service log lines on stderr.
#include "core/Log.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

#include "core/Time.h"

namespace server {
namespace {
// Held only around the write and flush, so lines from different threads don't mix; the time and
// the escaping are done before it is taken.
std::mutex g_mutex;
std::atomic<bool> g_quiet{false};
}  // namespace

void SetQuietLog(bool quiet) { g_quiet = quiet; }

std::string EscapeLogText(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // Where char is signed, a byte from 0x80 up would be negative, pass for a control character
    // and index kHex out of range; as unsigned it goes out unchanged.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      // High half first: 0x1b gives 1 and 11, so "\x1b".
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

void Log(LogLevel level, std::string_view text) {
  if (level == LogLevel::Info && g_quiet) return;
  const char* tag = level == LogLevel::Info ? "INFO" : level == LogLevel::Warn ? "WARN" : "ERROR";
  const std::string when = IsoTimeMs(SystemNowMs());
  const std::string line = EscapeLogText(text);
  std::lock_guard lock(g_mutex);
  std::fprintf(stderr, "%s %s %s\n", when.c_str(), tag, line.c_str());
  std::fflush(stderr);
}

}  // namespace server
