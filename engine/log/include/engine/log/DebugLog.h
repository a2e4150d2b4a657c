// The debug log: numbered plain lines to stderr, a rotating file and a tail kept in memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct LogLine {
  std::uint64_t number = 0;  // 1 for the first line of the run
  std::string text;          // already masked
};

struct LogOptions {
  bool toStderr = true;
  std::filesystem::path file;                  // empty: no file
  std::uintmax_t maxFileBytes = 1024 * 1024;   // the file is rotated past this size
  int keptFiles = 3;                           // rotated copies: file.1 (newest) .. file.N
  std::size_t keptLines = 10000;               // tail kept for Lines()
};

// Wraps a value that must never be written: it prints as "***" in Line().
struct Secret {
  std::string_view value;
};
std::ostream& operator<<(std::ostream& out, const Secret& secret);

// Every line is masked before it goes anywhere: registered secret values and the values
// of credential fields (see MaskCredentialFields) become "***". Thread-safe.
class DebugLog {
 public:
  explicit DebugLog(LogOptions options = {});
  ~DebugLog();
  DebugLog(const DebugLog&) = delete;
  DebugLog& operator=(const DebugLog&) = delete;

  // Applies new options, reopening the file; any thread; numbering goes on.
  void Configure(LogOptions options);

  // Masks, numbers and writes one line (newlines become "\n"); returns its number; any thread.
  std::uint64_t Write(std::string_view text);

  // Streams the parts into one line and writes it as Write does; any thread.
  template <typename... Parts>
  std::uint64_t Line(const Parts&... parts) {
    std::ostringstream out;
    (out << ... << parts);
    return Write(out.str());
  }

  // No side effects; the kept lines numbered since or later, oldest first; any thread.
  std::vector<LogLine> Lines(std::uint64_t since = 0) const;
  // No side effects; the number the next line will get; any thread.
  std::uint64_t NextNumber() const;

  // From now on every occurrence of value is masked (values under 4 characters are
  // ignored: they would mask ordinary numbers); any thread.
  void AddSecret(std::string_view value);
  // Stops masking value (e.g. after sign-out); any thread.
  void RemoveSecret(std::string_view value);

  // No side effects; text as it would be written; any thread.
  std::string Redact(std::string_view text) const;

 private:
  std::string RedactLocked(std::string_view text) const;
  void OpenFileLocked();
  void CloseFileLocked();
  void RotateLocked();
  void AppendToFileLocked(const std::string& line);

  mutable std::mutex mutex_;
  LogOptions options_;
  std::uint64_t next_ = 1;
  std::deque<LogLine> tail_;
  std::vector<std::string> secrets_;  // longest first, so a longer secret masks whole
  std::FILE* file_ = nullptr;
  std::uintmax_t fileBytes_ = 0;
};

// The process-wide log (stderr only until Configure gives it a file); any thread.
DebugLog& Log();

}  // namespace engine
