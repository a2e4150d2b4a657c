// Child processes for tests: posix_spawn (safe in a process that already runs threads),
// pipes read with poll so every wait is bounded.
#include "testsupport/ChildProcess.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <thread>

// Runs a child program with its standard input and output on pipes, so that a test can exchange
// lines with it under time limits. Start spawns the child and keeps its pid and the two pipe ends;
// ReadLine collects output in buffer_ and cuts lines from it, and WaitFor is built on ReadLine.
// Wait, Stop and Kill all finish in Reaped, which forgets the pid and closes the pipes, so a pid_
// above zero means a child still to be waited for. ChildServer adds the start of a server that
// prints its port.
extern char** environ;

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// Goes to zero or below once the deadline has passed. The cast drops fractions, so less than one
// millisecond left also counts as none.
std::chrono::milliseconds Left(Clock::time_point end) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
}

// This process's environment with `extra` set over it.
std::vector<std::string> Environment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    // The "=" is part of the comparison so that a longer name does not match: for the inherited
    // name PATH, an extra "PATH=/x" replaces it, while "PATHS=/x" does not.
    for (const auto& x : extra) replaced = replaced || x.compare(0, name.size() + 1, name + "=") == 0;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

}  // namespace

ChildProcess::~ChildProcess() { Stop(); }

// Fails while an earlier child has not been waited for, since its pid and pipes would be lost.
// argv[0] must be a path, as posix_spawn does not search PATH.
bool ChildProcess::Start(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  if (pid_ > 0 || argv.empty()) return false;
  int outPipe[2];
  int inPipe[2];
  if (pipe(outPipe) != 0) return false;
  if (pipe(inPipe) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    return false;
  }
  // The pointer arrays point into args and vars, so these copies must stay alive and unchanged
  // until posix_spawn returns.
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (auto& a : args) argp.push_back(a.data());
  argp.push_back(nullptr);
  std::vector<std::string> vars = Environment(env);
  std::vector<char*> envp;
  for (auto& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, inPipe[0], STDIN_FILENO);
  posix_spawn_file_actions_addclose(&actions, outPipe[0]);
  // If the child kept this write end of its own input, CloseInput in the parent would not give it
  // an end of file.
  posix_spawn_file_actions_addclose(&actions, inPipe[1]);
  // A write to a child that has ended must fail, not end the test; the child itself keeps the
  // default, so a broken pipe still ends it as usual.
  signal(SIGPIPE, SIG_IGN);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  // An ignored signal stays ignored across exec, and the set of defaults takes effect only with
  // this flag.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argp[0], &actions, &attr, argp.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's copy of the write end still open, reading out_ would not report the end when
  // the child exits.
  close(outPipe[1]);
  close(inPipe[0]);
  if (rc != 0) {
    close(outPipe[0]);
    close(inPipe[1]);
    return false;
  }
  pid_ = pid;
  out_ = outPipe[0];
  in_ = inPipe[1];
  return true;
}

// Buffered lines come first, so they can be read even with no time left or after the child's pipe
// was closed. Returns nothing on timeout, end of output or a read error; text without its final
// newline stays in buffer_.
std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds limit) {
  const auto end = Clock::now() + limit;
  while (true) {
    if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
      std::string line = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      return line;
    }
    const auto left = Left(end);
    if (left.count() <= 0 || out_ < 0) return std::nullopt;
    pollfd p{out_, POLLIN, 0};
    // A timeout or an interrupted poll goes round again, where the time left is worked out afresh.
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[4096];
    const ssize_t n = read(out_, chunk, sizeof chunk);
    if (n <= 0) return std::nullopt;
    buffer_.append(chunk, static_cast<std::size_t>(n));
  }
}

// Lines that do not start with prefix are dropped on the way, so wait for messages in the order
// the child prints them. One deadline covers all the lines read.
std::optional<std::string> ChildProcess::WaitFor(const std::string& prefix, std::chrono::milliseconds limit) {
  const auto end = Clock::now() + limit;
  while (Left(end).count() > 0) {
    auto line = ReadLine(Left(end));
    if (!line) return std::nullopt;
    if (line->rfind(prefix, 0) == 0) return line;
  }
  return std::nullopt;
}

bool ChildProcess::Send(const std::string& line) {
  if (in_ < 0) return false;
  const std::string text = line + "\n";
  std::size_t done = 0;
  // A pipe may take just part of the text, so the rest is sent from where the last write stopped.
  while (done < text.size()) {
    const ssize_t n = write(in_, text.data() + done, text.size() - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void ChildProcess::CloseInput() {
  if (in_ >= 0) close(in_);
  in_ = -1;
}

// Returns the exit code, or -1 when there is no child, time runs out or a signal ended it. After a
// timeout the child is still held and can be waited for again. Once it has ended, the pipe is
// closed with any unread output, so read what matters first.
int ChildProcess::Wait(std::chrono::milliseconds limit) {
  if (pid_ <= 0) return -1;
  const auto end = Clock::now() + limit;
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (Left(end).count() <= 0) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  Reaped();
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ChildProcess::Stop(std::chrono::milliseconds grace) {
  if (pid_ > 0) {
    kill(pid_, SIGCONT);  // a paused child cannot act on SIGTERM
    kill(pid_, SIGTERM);
    // Wait also gives -1 for a child that SIGTERM ended, but then pid_ is already cleared; a pid_
    // still set means the grace time ran out.
    if (Wait(grace) == -1 && pid_ > 0) Kill();
  }
  Reaped();
}

void ChildProcess::Kill() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    // This wait has no limit because SIGKILL cannot be caught or ignored, and it works on a paused
    // child too.
    waitpid(pid_, nullptr, 0);
  }
  Reaped();
}

void ChildProcess::Pause() {
  if (pid_ > 0) kill(pid_, SIGSTOP);
}

void ChildProcess::Resume() {
  if (pid_ > 0) kill(pid_, SIGCONT);
}

// May run more than once: closed descriptors are set to -1 and skipped the next time. buffer_ is
// left as it is.
void ChildProcess::Reaped() {
  pid_ = -1;
  if (out_ >= 0) close(out_);
  CloseInput();
  out_ = -1;
}

// Reads output for up to 15 seconds until a line holds marker followed by a positive number. With
// the marker "port ", the line "listening on port 8080" gives 8080; a line with the marker but no
// such number is passed over. On failure the lines read so far go into the exception.
ChildServer::ChildServer(std::vector<std::string> argv, const std::string& marker) {
  if (!process_.Start(argv)) throw std::runtime_error("cannot start " + argv[0]);
  const auto end = Clock::now() + std::chrono::seconds(15);
  std::string seen;
  while (Left(end).count() > 0) {
    auto line = process_.ReadLine(Left(end));
    if (!line) break;
    if (auto at = line->find(marker); at != std::string::npos) {
      port_ = std::atoi(line->c_str() + at + marker.size());
      if (port_ > 0) return;
    }
    seen += *line + "\n";
  }
  process_.Kill();
  throw std::runtime_error(argv[0] + " did not start: " + seen);
}

// Ends the server without the grace time that Stop gives.
ChildServer::~ChildServer() { process_.Kill(); }

}  // namespace testsupport
