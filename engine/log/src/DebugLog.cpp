// DebugLog: masking first, then stderr, the file (rotated by size) and the tail.
#include "engine/log/DebugLog.h"

#include <algorithm>
#include <system_error>

#include "engine/log/Redaction.h"

namespace engine {
namespace {

// Turns each text into one masked, numbered line and passes it to whichever of stderr, the file
// and the in-memory tail are switched on. One mutex guards the options, counter, secrets, file and
// tail; public methods take it and then call the Locked helpers, which must run with it held, as
// it is not recursive. Masking happens before any output, so the three sinks receive the same
// masked text. The size check comes before a line is appended, and a rotation closes, renames and
// reopens the file under that same lock.
constexpr std::size_t kShortestSecret = 4;

std::string OneLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::filesystem::path Numbered(const std::filesystem::path& file, int n) {
  std::filesystem::path copy = file;
  copy += "." + std::to_string(n);
  return copy;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Secret&) { return out << kMasked; }

DebugLog::DebugLog(LogOptions options) : options_(std::move(options)) {
  std::lock_guard lock(mutex_);
  OpenFileLocked();
}

DebugLog::~DebugLog() {
  std::lock_guard lock(mutex_);
  CloseFileLocked();
}

void DebugLog::Configure(LogOptions options) {
  std::lock_guard lock(mutex_);
  CloseFileLocked();
  options_ = std::move(options);
  while (tail_.size() > options_.keptLines) tail_.pop_front();
  OpenFileLocked();
}

std::uint64_t DebugLog::Write(std::string_view text) {
  std::lock_guard lock(mutex_);
  const std::uint64_t number = next_++;
  // Masking must see the raw text: a secret that holds a line break would no longer match once
  // OneLine had escaped it, and a form value ends at a real newline.
  std::string masked = OneLine(RedactLocked(text));
  std::string line = std::to_string(number) + " " + masked + "\n";
  if (options_.toStderr) {
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
  AppendToFileLocked(line);
  if (options_.keptLines > 0) {
    if (tail_.size() >= options_.keptLines) tail_.pop_front();
    tail_.push_back(LogLine{number, std::move(masked)});
  }
  return number;
}

std::vector<LogLine> DebugLog::Lines(std::uint64_t since) const {
  std::lock_guard lock(mutex_);
  auto first = std::find_if(tail_.begin(), tail_.end(), [since](const LogLine& l) { return l.number >= since; });
  return {first, tail_.end()};
}

std::uint64_t DebugLog::NextNumber() const {
  std::lock_guard lock(mutex_);
  return next_;
}

void DebugLog::AddSecret(std::string_view value) {
  if (value.size() < kShortestSecret) return;
  std::lock_guard lock(mutex_);
  if (std::find(secrets_.begin(), secrets_.end(), value) != secrets_.end()) return;
  secrets_.emplace_back(value);
  // With "abcd" and "abcdef" registered, masking the shorter one first would turn "abcdef" into
  // "***ef".
  std::stable_sort(secrets_.begin(), secrets_.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

void DebugLog::RemoveSecret(std::string_view value) {
  std::lock_guard lock(mutex_);
  std::erase(secrets_, value);
}

std::string DebugLog::Redact(std::string_view text) const {
  std::lock_guard lock(mutex_);
  return RedactLocked(text);
}

std::string DebugLog::RedactLocked(std::string_view text) const {
  std::string out(text);
  for (const std::string& secret : secrets_) out = MaskValue(out, secret);
  return MaskCredentialFields(out);
}

void DebugLog::OpenFileLocked() {
  if (options_.file.empty()) return;
  std::error_code ec;
  if (options_.file.has_parent_path()) std::filesystem::create_directories(options_.file.parent_path(), ec);
  file_ = std::fopen(options_.file.c_str(), "ab");
  if (!file_) {
    // Goes straight to stderr, since Write would lock the mutex that this thread already holds.
    std::fprintf(stderr, "debug log: cannot open %s; logging to stderr only\n", options_.file.c_str());
    return;
  }
  const auto size = std::filesystem::file_size(options_.file, ec);
  // The file is opened for appending, so bytes already in it count towards the size limit.
  fileBytes_ = ec ? 0 : size;
}

void DebugLog::CloseFileLocked() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  fileBytes_ = 0;
}

void DebugLog::RotateLocked() {
  CloseFileLocked();
  std::error_code ec;
  if (options_.keptFiles <= 0) {
    std::filesystem::remove(options_.file, ec);
  } else {
    std::filesystem::remove(Numbered(options_.file, options_.keptFiles), ec);
    // Runs from the oldest copy down so that no rename lands on a copy not yet moved: with 3 kept,
    // .3 is removed, .2 becomes .3, then .1 becomes .2. Errors are ignored because early rotations
    // have gaps.
    for (int n = options_.keptFiles - 1; n >= 1; --n) {
      std::filesystem::rename(Numbered(options_.file, n), Numbered(options_.file, n + 1), ec);
    }
    std::filesystem::rename(options_.file, Numbered(options_.file, 1), ec);
  }
  OpenFileLocked();
}

void DebugLog::AppendToFileLocked(const std::string& line) {
  if (!file_) return;
  // An empty file takes even an oversized line, which would otherwise rotate the file without ever
  // fitting. With a limit of 100 and 90 bytes written, a 10-byte line still fits and an 11-byte
  // one rotates.
  if (fileBytes_ > 0 && fileBytes_ + line.size() > options_.maxFileBytes) {
    RotateLocked();
    if (!file_) return;
  }
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fflush(file_);  // a crash must not swallow the lines that led to it
  fileBytes_ += line.size();
}

DebugLog& Log() {
  // Never destroyed: objects that log from their own static destructors still find it.
  static DebugLog* log = new DebugLog;
  return *log;
}

}  // namespace engine
