// Fuzz entry: bytes a later start (or any local program of this user) writes to the running
// client's link socket. The listener must take at most the first line, answer every line it
// takes with "ok" or "refused <reason>", and the link checks must hold for whatever it takes.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/os/LinkHandoff.h"
#include "lobby/ProcessDeepLinkMngr.h"

namespace {

// Longer than the listener's line limit plus one read of it: such a line is never taken.
constexpr std::size_t kNeverTaken = 4096 + 512;
// Stays well inside a local socket's send buffer, so writing it all never waits for the reader.
constexpr std::size_t kLargestInput = 64 * 1024;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "links fuzz: %s\n", what);
  std::abort();
}

// What the checks promise for any text: a link they accept is ours and clean, and the screen
// chosen is one we have, named after a "?".
void CheckLink(std::string_view link) {
  const std::string problem = lobby::DeepLinkProblem(link);
  if (problem.empty()) {
    if (link.empty() || link.size() > 2048) Fail("a link of the wrong length was accepted");
    for (char c : link)
      if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) Fail("a link with a space or control byte was accepted");
    const std::string_view scheme = "vantrelo:";
    if (link.size() < scheme.size()) Fail("a link without our scheme was accepted");
    for (std::size_t i = 0; i < scheme.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(link[i])) != scheme[i]) Fail("another scheme was accepted");
  }
  const std::string screen = lobby::DeepLinkScreen(link);
  if (!screen.empty() && screen != "Main" && screen != "Splash") Fail("a link chose a screen we do not have");
  if (!screen.empty() && link.find("?" + screen) == std::string_view::npos) Fail("a screen not named after a '?'");
}

struct Socket {
  std::filesystem::path dir;
  std::unique_ptr<engine::LinkListener> listener;
  ~Socket() {
    listener.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Socket& TheSocket() {
  static Socket s;
  if (s.listener == nullptr) {
    char name[] = "/tmp/vantrelo-links-fuzz-XXXXXX";
    if (::mkdtemp(name) == nullptr) Fail("no temporary folder");
    s.dir = name;
    s.listener = std::make_unique<engine::LinkListener>(s.dir / "link.sock");
    if (!s.listener->listening()) Fail("the listener did not bind");
  }
  return s;
}

int ConnectTo(const std::filesystem::path& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string s = path.string();
  if (s.size() >= sizeof addr.sun_path) Fail("socket path too long");
  s.copy(addr.sun_path, s.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) Fail("cannot connect");
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kLargestInput) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  CheckLink(input);

  Socket& socket = TheSocket();
  const int fd = ConnectTo(socket.dir / "link.sock");
  for (std::size_t done = 0; done < input.size();) {
    const ssize_t n = ::send(fd, input.data() + done, input.size() - done, MSG_NOSIGNAL);
    if (n <= 0) Fail("cannot write to the link socket");
    done += static_cast<std::size_t>(n);
  }
  ::shutdown(fd, SHUT_WR);  // the sender has said all it will

  int handled = 0;
  std::string taken, verdict;
  socket.listener->Poll([&](const std::string& line) {
    ++handled;
    taken = line;
    CheckLink(line);
    verdict = lobby::DeepLinkProblem(line);
    return verdict;
  });

  std::string answer;
  char buffer[256];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) Fail("the listener neither answered nor hung up");
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // The listener hangs up on bytes past the line it took: a reset after the answer is its end.
    if (n < 0 && errno == ECONNRESET) break;
    if (n < 0) Fail("reading the answer failed");
    if (n == 0) break;
    answer.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);

  const std::size_t end = input.find('\n');
  const std::string firstLine = input.substr(0, end);
  if (handled > 1) Fail("one sender's bytes were taken as more than one link");
  if (handled == 1) {
    if (taken != firstLine) Fail("the link taken is not the sender's first line");
    if (taken.size() >= kNeverTaken) Fail("an over-long line was taken");
    if (answer != (verdict.empty() ? std::string("ok\n") : "refused " + verdict + "\n")) Fail("wrong answer to the sender");
  } else {
    if (!answer.empty()) Fail("an answer without a link taken");
    // A first line within the limit, ended by a newline or by the sender closing, is always taken.
    if (firstLine.size() <= 4096 && (end != std::string::npos || !firstLine.empty())) Fail("a fair line was dropped");
  }
  return 0;
}
