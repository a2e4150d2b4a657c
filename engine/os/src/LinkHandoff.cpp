// The per-profile link socket: a Unix stream socket, one line each way per sender.
#include "engine/os/LinkHandoff.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/store/ProfilePaths.h"

namespace engine {

namespace {

// Passes a link from one process to another over a Unix socket whose path LinkSocketPath derives
// from the profile. HandLinkOver connects, sends the link with a newline and waits for one line;
// Poll accepts, reads, runs the handler and writes "ok" or "refused " and the reason. ReadLine and
// WriteAll serve both ends, so a change to the line format must be made on both. A listener owns
// the socket file for as long as fd_ is valid.
constexpr std::size_t kLongestLine = 4096;
// A connected sender that says nothing is dropped after this long; the frame waits no more.
constexpr int kSenderPatienceMs = 200;

bool AddressOf(const std::filesystem::path& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  const std::string s = path.string();
  // The length must stay below the size of sun_path to leave room for the closing zero.
  if (s.empty() || s.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
  return true;
}

bool FitsSocket(const std::filesystem::path& path) {
  sockaddr_un addr;
  return AddressOf(path, addr);
}

// Reads one line (without its end) until `deadline`; false on a timeout, an error or an over-long line.
bool ReadLine(int fd, std::string& line, std::chrono::steady_clock::time_point deadline) {
  line.clear();
  char buffer[512];
  for (;;) {
    // Worked out anew each round, so a sender that trickles single bytes cannot stretch the
    // deadline.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return !line.empty();  // the sender closed: what came is the line
    for (ssize_t i = 0; i < n; ++i) {
      if (buffer[i] == '\n') return true;
      line.push_back(buffer[i]);
    }
    if (line.size() > kLongestLine) return false;
  }
}

void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    // MSG_NOSIGNAL turns a vanished reader into an error return; without it SIGPIPE could end the
    // process. A call may take only part of the text, hence the loop.
    const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

int Connect(const std::filesystem::path& path) {
  sockaddr_un addr;
  if (!AddressOf(path, addr)) return -1;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::filesystem::path LinkSocketPath(std::string_view profile) {
  if (!IsValidProfileName(profile)) return {};
  const auto dir = ProfileDataDir(profile);
  if (dir.empty()) return {};
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
    // A profile is its data folder: the same name under another data home is another profile.
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : dir.string()) hash = (hash ^ c) * 16777619u;
    char tag[9];
    std::snprintf(tag, sizeof tag, "%08x", hash);
    auto path = std::filesystem::path(runtime) / "vantrelo" / (std::string(profile) + "-" + tag + ".sock");
    // A path too long for a socket address falls through to the data folder.
    if (FitsSocket(path)) return path;
  }
  auto path = dir / "link.sock";
  return FitsSocket(path) ? path : std::filesystem::path();
}

LinkListener::LinkListener(std::filesystem::path socketPath) : path_(std::move(socketPath)) {
  sockaddr_un addr;
  if (!AddressOf(path_, addr)) {
    error_ = "no socket address for links";
    return;
  }
  std::error_code ec;
  const auto dir = path_.parent_path();
  std::filesystem::create_directories(dir, ec);
  // Only this user may hand links to the client.
  ::chmod(dir.c_str(), 0700);
  // Must come before the unlink: removing the file of a live listener would cut it off from later
  // senders. The probe closes without sending, so the other side's ReadLine returns false and its
  // handler is not run.
  const int probe = Connect(path_);
  if (probe >= 0) {
    ::close(probe);
    error_ = "another run of this profile already takes its links";
    return;
  }
  ::unlink(path_.c_str());  // left by a run that ended without removing it
  // Non-blocking, so that accept4 in Poll returns at once when nobody waits.
  fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd_ < 0) {
    error_ = std::strerror(errno);
    return;
  }
  // 0777 without 0177 leaves 0600, so the file is closed to other users from the moment bind
  // creates it. The mask holds for the whole process and is put back straight away.
  const mode_t before = ::umask(0177);
  const bool bound = ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  const int bindErrno = errno;
  ::umask(before);
  if (!bound || ::listen(fd_, 8) != 0) {
    error_ = std::strerror(bound ? errno : bindErrno);
    ::close(fd_);
    // Makes listening() false and keeps the destructor from touching the path.
    fd_ = -1;
    return;
  }
  ::chmod(path_.c_str(), 0600);
}

LinkListener::~LinkListener() {
  // Without a bound socket the file at path_ may belong to another run, so it is left in place.
  if (fd_ < 0) return;
  ::close(fd_);
  ::unlink(path_.c_str());
}

void LinkListener::Poll(const std::function<std::string(const std::string&)>& handle) {
  if (fd_ < 0) return;
  for (;;) {
    const int peer = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) return;  // nobody waiting (or a passing error: the next frame tries again)
    std::string line;
    if (ReadLine(peer, line, std::chrono::steady_clock::now() + std::chrono::milliseconds(kSenderPatienceMs))) {
      const std::string refusal = handle(line);
      WriteAll(peer, refusal.empty() ? std::string("ok\n") : "refused " + refusal + "\n");
    }
    ::close(peer);
  }
}

Handoff HandLinkOver(const std::filesystem::path& socketPath, std::string_view link, std::string& reason,
                     double timeoutSeconds) {
  const int fd = Connect(socketPath);
  if (fd < 0) return Handoff::NoClient;
  WriteAll(fd, std::string(link) + "\n");
  std::string answer;
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<long long>(timeoutSeconds * 1000));
  const bool answered = ReadLine(fd, answer, deadline);
  ::close(fd);
  if (answered && answer == "ok") return Handoff::Followed;
  if (answered && answer.rfind("refused ", 0) == 0) {
    reason = answer.substr(8);
  } else {
    // A timeout or an early close counts as Refused, not NoClient, because a connection had been
    // made.
    reason = "the running client did not answer";
  }
  return Handoff::Refused;
}

}  // namespace engine
