// Service log: one plain line per event on stderr. Never pass tokens, PINs or codes here.
#pragma once

#include <string>
#include <string_view>

namespace server {

enum class LogLevel { Info, Warn, Error };

// Thread-safe; writes "<UTC time> <level> <text>" and flushes. Control characters and
// backslashes in the text are escaped (\x0a, \\), so outside input never starts a line of its own.
void Log(LogLevel level, std::string_view text);
inline void LogInfo(std::string_view text) { Log(LogLevel::Info, text); }
inline void LogWarn(std::string_view text) { Log(LogLevel::Warn, text); }
inline void LogError(std::string_view text) { Log(LogLevel::Error, text); }

// The text as Log writes it: bytes under 0x20 and 0x7f as \xHH, a backslash doubled.
std::string EscapeLogText(std::string_view text);

// Silences Info lines (benchmarks and noisy tests); warnings and errors still show.
void SetQuietLog(bool quiet);

}  // namespace server
