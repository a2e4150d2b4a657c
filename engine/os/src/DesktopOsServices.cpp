// DesktopOsServices: the opener as a child process, a hashed machine id, a background reachability probe.
#include "engine/os/DesktopOsServices.h"

#include <SDL.h>
#include <fcntl.h>
#include <netdb.h>
#include <openssl/evp.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "engine/log/DebugLog.h"
#include "engine/os/AddressRules.h"

// Answers the program's requests to the system on a desktop. The constructor settles once whether
// a probing thread is needed; after that InternetReachability only returns the last result and
// wakes the thread, so the caller does not wait for the network. probeMutex_ guards probeWanted_
// and probeStop_, while probed_ is read and written outside it. OpenAddress leaves child processes
// in children_ until ReapChildren collects them. The clipboard and screen-sleep calls reach SDL
// only while its video part runs.
extern char** environ;

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

// A file that cannot be read gives an empty string, which DeviceIdFor takes as the sign to try its
// next source.
std::string ReadFirstLine(const std::string& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
  return line;
}

// The machine id is confidential to the machine; what leaves it is a hash tied to this
// program and profile, so two profiles on one machine are two devices.
std::string DeviceIdFor(const DesktopOsOptions& options) {
  std::string machine = ReadFirstLine(options.machineIdFile);
  if (machine.empty()) machine = ReadFirstLine("/var/lib/dbus/machine-id");
  if (machine.empty()) {
    char host[256] = {};
    // One byte is held back, so the zeroed last byte ends the name even when it is cut short.
    gethostname(host, sizeof host - 1);
    machine = host;
  }
  const std::string input = "vantrelo-device:" + machine + ":" + options.profile;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(input.data(), input.size(), digest, &length, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  // Sixteen bytes of the digest, two digits each, make an id of 32 characters; the byte 0xA7
  // becomes "a7".
  for (unsigned int i = 0; i < 16 && i < length; ++i) {
    id.push_back(kHex[digest[i] >> 4]);
    id.push_back(kHex[digest[i] & 0x0F]);
  }
  return id;
}

bool IsLoopbackHost(const std::string& host) {
  return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

// scheme://host[:port]/...: the host and port to probe; empty host when there is none.
void SplitAddress(const std::string& url, std::string& host, std::string& port) {
  const auto schemeEnd = url.find("://");
  if (schemeEnd == std::string::npos) return;
  const std::string scheme = url.substr(0, schemeEnd);
  std::string rest = url.substr(schemeEnd + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const auto at = rest.rfind('@'); at != std::string::npos) rest = rest.substr(at + 1);
  port = (scheme == "https" || scheme == "wss") ? "443" : "80";
  // An IPv6 address has colons of its own, so the brackets mark its end: "[::1]:8080" gives "::1"
  // and "8080", and "[::1]" keeps the scheme's port.
  if (!rest.empty() && rest.front() == '[') {
    const auto close = rest.find(']');
    if (close == std::string::npos) return;
    host = rest.substr(1, close - 1);
    if (close + 2 < rest.size() && rest[close + 1] == ':') port = rest.substr(close + 2);
    return;
  }
  const auto colon = rest.find(':');
  host = rest.substr(0, colon);
  if (colon != std::string::npos && colon + 1 < rest.size()) port = rest.substr(colon + 1);
}

// A host that answers, even with a refusal, means the network is there.
Reachability Probe(const std::string& host, const std::string& port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || !found) return Reachability::NotReachable;
  Reachability result = Reachability::NotReachable;
  // Addresses are tried in turn until one answers, and each silent one can take 1.5 seconds, so
  // this belongs on the probing thread.
  for (addrinfo* a = found; a && result == Reachability::NotReachable; a = a->ai_next) {
    const int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    int error = 0;
    if (connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
      error = errno;
      // The socket does not block, so the attempt may still be under way. It turns writable when
      // the attempt ends either way, and SO_ERROR then tells success (0) from failure.
      if (error == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, 1500) == 1) {
          socklen_t size = sizeof error;
          getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
        } else {
          error = ETIMEDOUT;
        }
      }
    }
    if (error == 0 || error == ECONNREFUSED) result = Reachability::ViaLocalNetwork;
    close(fd);
  }
  freeaddrinfo(found);
  return result;
}

bool VideoRunning() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

}  // namespace

// deviceId_ is computed from the member options_, since the parameter has been moved from by then;
// options_ must therefore stay declared before deviceId_.
DesktopOsServices::DesktopOsServices(MainQueue& queue, DesktopOsOptions options)
    : queue_(queue), options_(std::move(options)), deviceId_(DeviceIdFor(options_)) {
  if (options_.forceReachability) return;
  SplitAddress(options_.backendUrl, probeHost_, probePort_);
  if (probeHost_.empty() || IsLoopbackHost(probeHost_)) return;  // the local service: always reachable
  // Set before the thread starts, so the first probe runs without anyone having asked.
  probeWanted_ = true;
  prober_ = std::thread([this] { ProbeLoop(); });
}

DesktopOsServices::~DesktopOsServices() {
  // The flag changes under the mutex so that the thread cannot miss it between testing its
  // condition and going to sleep. The join lets a running probe finish before the members it uses
  // are destroyed.
  if (prober_.joinable()) {
    {
      std::lock_guard lock(probeMutex_);
      probeStop_ = true;
    }
    probeWake_.notify_all();
    prober_.join();
  }
  ReapChildren();
}

void DesktopOsServices::ProbeLoop() {
  for (;;) {
    {
      std::unique_lock lock(probeMutex_);
      probeWake_.wait(lock, [this] { return probeWanted_ || probeStop_; });
      if (probeStop_) return;
      // Cleared before the probe, so a request made while it runs leads to another round.
      probeWanted_ = false;
    }
    probed_ = static_cast<int>(Probe(probeHost_, probePort_));
    // At most one probe every two seconds, however often the watcher asks.
    std::unique_lock lock(probeMutex_);
    // Only probeStop_ ends this pause early; a request merely stays noted in probeWanted_ until
    // the pause is over.
    probeWake_.wait_for(lock, std::chrono::seconds(2), [this] { return probeStop_; });
  }
}

Reachability DesktopOsServices::InternetReachability() const {
  if (options_.forceReachability) return options_.reachability;
  // Without a thread the backend is on this machine or has no host to probe, and both count as
  // reachable.
  if (!prober_.joinable()) return Reachability::ViaLocalNetwork;
  {
    std::lock_guard lock(probeMutex_);
    probeWanted_ = true;
  }
  probeWake_.notify_all();
  // This is the result of the last finished probe; the one just asked for shows up in a later
  // call.
  return static_cast<Reachability>(probed_.load());
}

bool DesktopOsServices::OpenAddress(std::string_view address) {
  ReapChildren();
  if (!IsOpenableAddress(address)) {
    Log().Line("OpenAddress refused an address that is not a web, mail, phone, UPI or store link");
    return false;
  }
  // No shell: the address is one argument. The channel owns our stdin and stdout, so the
  // opener gets /dev/null for both.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::string command = options_.openCommand;
  std::string argument(address);
  char* argv[] = {command.data(), argument.data(), nullptr};
  pid_t pid = 0;
  // The command is looked up in PATH. The call returns its error number instead of setting errno,
  // and success says only that the opener started, not that it could show the address.
  const int failed = posix_spawnp(&pid, command.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed) {
    Log().Line("OpenAddress: cannot start ", command, ": ", std::strerror(failed));
    return false;
  }
  children_.push_back(pid);
  return true;
}

void DesktopOsServices::ReapChildren() {
  // With WNOHANG the result is 0 while a child still runs, and it stays listed. A collected child
  // gives its pid and an unknown one -1; both leave the list.
  std::erase_if(children_, [](int pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) != 0;
  });
}

void DesktopOsServices::ShareText(std::string_view text, std::string_view) {
  SetClipboardText(text);
  Log().Line("Share: no share sheet on this desktop; the text is on the clipboard");
}

std::string DesktopOsServices::ClipboardText() const {
  if (!VideoRunning()) return clipboard_;
  // SDL hands over a buffer that the caller must release, so the text is copied first.
  char* text = SDL_GetClipboardText();
  std::string out = text ? text : "";
  SDL_free(text);
  return out;
}

void DesktopOsServices::SetClipboardText(std::string_view text) {
  if (!VideoRunning()) {
    clipboard_ = std::string(text);
    return;
  }
  SDL_SetClipboardText(std::string(text).c_str());
}

void DesktopOsServices::PickPicture(std::function<void(const std::string& path)> done) {
  std::error_code ec;
  std::string path = options_.galleryPath;
  // A path that names no regular file is treated like a cancelled choice: done gets an empty path.
  if (!path.empty() && !std::filesystem::is_regular_file(path, ec)) path.clear();
  queue_.Post([done = std::move(done), path = std::move(path)] { done(path); });
}

std::string DesktopOsServices::InstalledVersion() const {
  return options_.version.empty() ? std::string(VANTRELO_VERSION) : options_.version;
}

void DesktopOsServices::SetScreenSleep(ScreenSleep mode) {
  if (!VideoRunning()) return;
  if (mode == ScreenSleep::Never) {
    SDL_DisableScreenSaver();
  } else {
    SDL_EnableScreenSaver();
  }
}

std::string_view ReachabilityText(Reachability reachability) {
  switch (reachability) {
    case Reachability::NotReachable: return "none";
    case Reachability::ViaCarrier: return "carrier";
    case Reachability::ViaLocalNetwork: return "wifi";
  }
  return "none";
}

bool ReachabilityFromText(std::string_view text, Reachability& out) {
  // Compares with ReachabilityText, so the spellings live in one place; out keeps its value when
  // nothing matches.
  for (Reachability r : {Reachability::NotReachable, Reachability::ViaCarrier, Reachability::ViaLocalNetwork}) {
    if (ReachabilityText(r) == text) {
      out = r;
      return true;
    }
  }
  return false;
}

}  // namespace engine
