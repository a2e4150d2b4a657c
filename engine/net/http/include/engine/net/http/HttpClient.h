// HTTP client: requests run on one worker thread; answers arrive on the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/net/http/HttpRequest.h"
#include "engine/net/http/HttpResponse.h"
#include "engine/runtime/Lifetime.h"
#include "engine/runtime/MainQueue.h"

namespace engine {

struct HttpClientOptions {
  bool verifyTls = true;    // peer and host checks; only a test against a private server turns this off
  std::string caFile;       // extra trust anchors (PEM); empty: the system's
  std::string userAgent = "Vantrelo/0.1";
};

namespace detail {
struct HttpCall;
}

// Keeps a request reachable for cancelling. Dropping it does not cancel: a request whose
// answer nobody reads (a wallet movement) still goes out.
class HttpRequestHandle {
 public:
  HttpRequestHandle() = default;
  // Main thread. The callback will not run; a transfer still running is stopped.
  void Cancel();
  // Main thread; true once the callback ran or the request was cancelled.
  bool Finished() const;
  std::uint64_t Id() const;
  explicit operator bool() const { return static_cast<bool>(call_); }

 private:
  friend class HttpClient;
  explicit HttpRequestHandle(std::shared_ptr<detail::HttpCall> call) : call_(std::move(call)) {}
  std::shared_ptr<detail::HttpCall> call_;
};

// Each answer is posted to the MainQueue in the order the transfers finish, and the
// callback runs when the queue is drained. Several requests run at once.
class HttpClient {
 public:
  using Callback = std::function<void(const HttpResponse&)>;

  // Starts the worker thread. queue must outlive the client.
  explicit HttpClient(MainQueue& queue, HttpClientOptions options = {});
  // Stops every transfer and joins the worker; answers still queued are dropped.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Main thread; returns at once, the answer comes later through callback.
  HttpRequestHandle Send(HttpRequest request, Callback callback);
  // As Send, but nothing is delivered once owner has ended.
  HttpRequestHandle Send(HttpRequest request, const Lifetime& owner, Callback callback);

  // Any thread; requests sent and not yet delivered or cancelled.
  std::size_t InFlight() const;

 private:
  struct Worker;
  HttpRequestHandle Submit(std::shared_ptr<detail::HttpCall> call, HttpRequest request);

  std::unique_ptr<Worker> worker_;
  std::atomic<std::uint64_t> nextId_{1};
};

}  // namespace engine
