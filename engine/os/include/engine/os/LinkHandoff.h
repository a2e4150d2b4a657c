// One running client per profile: a later start hands its link over a local socket and ends.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

// No side effects. Where the running client of `profile` listens: $XDG_RUNTIME_DIR/vantrelo/
// <profile>-<tag of its data folder>.sock, else link.sock in the profile's data folder; empty
// when neither fits a socket address (an invalid profile name, no home folder, a path too long).
std::filesystem::path LinkSocketPath(std::string_view profile);

// The running client's end. Main thread only.
class LinkListener {
 public:
  // Binds the socket (mode 0600 in a folder of mode 0700). A socket file left by a run that
  // ended without removing it is replaced; one another run still answers on is left alone
  // and listening() is false.
  explicit LinkListener(std::filesystem::path socketPath);
  ~LinkListener();
  LinkListener(const LinkListener&) = delete;
  LinkListener& operator=(const LinkListener&) = delete;

  bool listening() const { return fd_ >= 0; }
  const std::string& error() const { return error_; }

  // Never waits for a sender that has not connected: takes each waiting sender's line, hands
  // it to `handle` and answers the sender with what `handle` returns (empty: the link was
  // followed; otherwise why it was refused). Call once a frame.
  void Poll(const std::function<std::string(const std::string& link)>& handle);

 private:
  std::filesystem::path path_;
  std::string error_;
  int fd_ = -1;
};

enum class Handoff { NoClient, Followed, Refused };

// Sends `link` to the client listening on socketPath and waits up to `timeoutSeconds` for its
// verdict. NoClient when nobody listens there; Refused fills `reason`.
Handoff HandLinkOver(const std::filesystem::path& socketPath, std::string_view link, std::string& reason,
                     double timeoutSeconds = 10);

}  // namespace engine
