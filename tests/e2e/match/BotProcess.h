// One vantrelo-bot run as a child of a test: stdout read line by line through a pipe, stderr
// kept in a file for failures. The including target defines VANTRELO_BOT_BIN.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

namespace e2e {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

// The last `lines` lines of a log file (each cut at 300 characters), one per line.
inline std::string LogTail(const fs::path& file, std::size_t lines) {
  std::ifstream in(file);
  std::vector<std::string> tail;
  for (std::string l; std::getline(in, l);) {
    tail.push_back(l.substr(0, 300));
    if (tail.size() > lines) tail.erase(tail.begin());
  }
  std::string out;
  for (const auto& l : tail) out += l + "\n";
  return out;
}

// One vantrelo-bot run: stdout read line by line through a pipe, stderr kept in a file for failures.
class BotProcess {
 public:
  BotProcess(const std::string& url, int seed, const fs::path& errFile, std::vector<std::string> extra = {})
      : errFile_(errFile) {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string seedText = std::to_string(seed);
    std::vector<std::string> args = {VANTRELO_BOT_BIN, "--server", url, "--seed", seedText};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, VANTRELO_BOT_BIN, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out_ = fds[0];
  }
  ~BotProcess() {
    Kill();
    if (out_ >= 0) close(out_);
  }
  BotProcess(const BotProcess&) = delete;
  BotProcess& operator=(const BotProcess&) = delete;

  // Reads what is there within `ms`; false once the pipe has closed.
  bool Read(int ms) {
    if (out_ < 0) return false;
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return true;
    char buffer[8192];
    const ssize_t n = read(out_, buffer, sizeof buffer);
    if (n <= 0) {
      close(out_);
      out_ = -1;
      return false;
    }
    pending_.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t nl; (nl = pending_.find('\n')) != std::string::npos;) {
      std::string line = pending_.substr(0, nl);
      pending_.erase(0, nl + 1);
      raw.push_back(line);
      lines.push_back(ordered_json::parse(line, nullptr, false));
    }
    return true;
  }
  bool open() const { return out_ >= 0; }

  // The exit code once the program has ended (within `seconds`), -1 otherwise.
  int Wait(double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (pid_ > 0 && Clock::now() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        break;
      }
      Read(20);
    }
    while (Read(0) && open()) {
    }
    return code_;
  }
  // Ends this process (only the pid we started), and reaps it.
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  std::vector<ordered_json> Events(const std::string& name) const {
    std::vector<ordered_json> out;
    for (const auto& l : lines)
      if (l.is_object() && l.value("event", "") == name) out.push_back(l);
    return out;
  }
  const ordered_json* Result() const {
    for (const auto& l : lines)
      if (l.is_object() && l.value("event", "") == "result") return &l;
    return nullptr;
  }
  // Where the bot's stdout and the tail of its log are shown on failure.
  std::string Story() const {
    std::ostringstream s;
    for (const auto& r : raw) s << r.substr(0, 400) << '\n';
    s << "--- log tail of " << errFile_.string() << '\n' << LogTail(errFile_, 40);
    return s.str();
  }

  std::vector<std::string> raw;
  std::vector<ordered_json> lines;

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int code_ = -1;
  std::string pending_;
  fs::path errFile_;
};

// Reads both bots until pred holds, for at most `seconds`; once both have ended, pred as it stands.
inline bool ReadBothUntil(BotProcess& a, BotProcess& b, const std::function<bool()>& pred, double seconds) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (!pred()) {
    if (Clock::now() > end) return false;
    const bool more = a.Read(10) | b.Read(10);
    if (!more && !a.open() && !b.open()) return pred();
  }
  return true;
}

}  // namespace e2e
