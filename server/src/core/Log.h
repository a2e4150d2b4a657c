// Service log: one plain line per event on stderr. Never pass tokens, PINs or codes here.
#pragma once

#include <string_view>

namespace server {

enum class LogLevel { Info, Warn, Error };

// Thread-safe; writes "<UTC time> <level> <text>" and flushes.
void Log(LogLevel level, std::string_view text);
inline void LogInfo(std::string_view text) { Log(LogLevel::Info, text); }
inline void LogWarn(std::string_view text) { Log(LogLevel::Warn, text); }
inline void LogError(std::string_view text) { Log(LogLevel::Error, text); }

// Silences Info lines (benchmarks and noisy tests); warnings and errors still show.
void SetQuietLog(bool quiet);

}  // namespace server
