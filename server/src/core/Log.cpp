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
std::mutex g_mutex;
std::atomic<bool> g_quiet{false};
}  // namespace

void SetQuietLog(bool quiet) { g_quiet = quiet; }

void Log(LogLevel level, std::string_view text) {
  if (level == LogLevel::Info && g_quiet) return;
  const char* tag = level == LogLevel::Info ? "INFO" : level == LogLevel::Warn ? "WARN" : "ERROR";
  const std::string when = IsoTimeMs(SystemNowMs());
  std::lock_guard lock(g_mutex);
  std::fprintf(stderr, "%s %s %.*s\n", when.c_str(), tag, static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
}

}  // namespace server
