// A small HTTP server on 127.0.0.1 for client tests: fixed replies, held replies, a record of requests.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>


struct SeenRequest {
  std::string method;
  std::string target;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

struct Reply {
  int status = 200;
  std::string body = "ok";
  std::string contentType = "text/plain";
};

class LoopbackServer {
 public:
  LoopbackServer();
  ~LoopbackServer();

  std::string Url(const std::string& path) const;
  // Requests to path (the target before '?') get reply; unknown paths get 404.
  void Serve(const std::string& path, Reply reply);
  // Requests to path wait until Release(path), which answers the oldest one waiting.
  void Hold(const std::string& path, Reply reply = {});
  bool WaitHeld(const std::string& path, std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(5));
  void Release(const std::string& path);
  std::vector<SeenRequest> Seen() const;

  // Internal, used by sessions.
  void Handle(SeenRequest request, std::function<void(Reply)> answer);

 private:
  struct Net;  // the sockets, kept out of this header so its users do not compile them
  void Accept();

  std::unique_ptr<Net> net_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, Reply> replies_;
  std::map<std::string, Reply> held_;
  std::map<std::string, std::vector<std::function<void()>>> waiting_;
  std::vector<SeenRequest> seen_;
  std::vector<std::thread> threads_;
};

// A port on which nothing listens (bound, then closed).
unsigned short ClosedPort();
