// HttpClient: one curl multi handle driven by a worker thread; answers go through the MainQueue.
#include "engine/net/http/HttpClient.h"

#include <curl/curl.h>

#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/net/http/PictureDecoder.h"

namespace engine {
namespace detail {

// What a client's calls share with it; outlives the client while answers are queued.
struct ClientShared {
  // Cleared when the client is destroyed; answers still in the queue read it and then skip their
  // callback.
  std::atomic<bool> alive{true};
  std::atomic<std::size_t> inFlight{0};
};

// The worker's inbox; calls reach it to ask for a cancel.
struct Inbox {
  std::mutex mutex;
  std::vector<std::pair<std::shared_ptr<HttpCall>, HttpRequest>> incoming;
  std::vector<std::uint64_t> cancels;
  bool stop = false;
  // Read and cleared under the mutex, because a request handle may still hold the inbox while the
  // worker is being destroyed.
  CURLM* multi = nullptr;  // for wake-ups; cleared before the handle goes away

  void WakeLocked() {
    if (multi) curl_multi_wakeup(multi);
  }
};

struct HttpCall {
  std::uint64_t id = 0;
  HttpClient::Callback callback;  // main thread only
  // Tells a call without an owner from one whose owner is gone; the weak pointer alone looks
  // expired in both cases.
  bool bound = false;
  std::weak_ptr<bool> owner;
  std::shared_ptr<ClientShared> client;
  // Weak because the inbox holds calls in its incoming list; a strong pointer back would form a
  // cycle.
  std::weak_ptr<Inbox> inbox;
  std::atomic<bool> cancelled{false};
  std::atomic<bool> settled{false};

  // Counts the call out exactly once, whether it was delivered, dropped or cancelled.
  void Settle() {
    // The exchange lets only the first caller count down, so a cancel after delivery cannot lower
    // the counter twice.
    if (!settled.exchange(true)) client->inFlight.fetch_sub(1);
  }
};

}  // namespace detail

namespace {

using detail::HttpCall;

constexpr std::size_t kLargestBody = 64u * 1024u * 1024u;

std::once_flag curlInit;

bool ValidHeaderName(const std::string& name) {
  if (name.empty()) return false;
  for (unsigned char c : name) {
    if (c <= 32 || c >= 127 || c == ':' || c == ';') return false;
  }
  return true;
}

bool ValidHeaderValue(const std::string& value) {
  // The explicit length of 3 makes the NUL part of the searched set. A line break in a value would
  // otherwise start a new header line in the request.
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

// One running transfer and everything curl points into while it runs.
struct Transfer {
  std::shared_ptr<HttpCall> call;
  HttpRequest request;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  curl_mime* mime = nullptr;
  std::string formBody;
  std::string received;
  bool tooLarge = false;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  // The easy handle must already be out of the multi handle here, which is why Run, Drop and
  // ~Worker remove it before they destroy a Transfer.
  ~Transfer() {
    if (mime) curl_mime_free(mime);
    if (headers) curl_slist_free_all(headers);
    if (easy) curl_easy_cleanup(easy);
  }
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  // Checked before appending, so the buffer stays within 67108864 bytes; an answer of exactly that
  // size is accepted.
  if (transfer->received.size() + bytes > kLargestBody) {
    transfer->tooLarge = true;
    return 0;  // aborts the transfer
  }
  transfer->received.append(data, bytes);
  return bytes;
}

}  // namespace

void HttpRequestHandle::Cancel() {
  // The flag is set before the id reaches the inbox, so the worker can skip a request it has not
  // started. A second Cancel returns here.
  if (!call_ || call_->cancelled.exchange(true)) return;
  call_->Settle();
  call_->callback = nullptr;  // release what it captured, on the main thread
  if (auto inbox = call_->inbox.lock()) {
    std::lock_guard lock(inbox->mutex);
    inbox->cancels.push_back(call_->id);
    inbox->WakeLocked();
  }
}

bool HttpRequestHandle::Finished() const { return call_ && call_->settled.load(); }

std::uint64_t HttpRequestHandle::Id() const { return call_ ? call_->id : 0; }

// Owns the curl handles and the thread that drives them. Requests enter through the inbox, become
// a Transfer in Start, and leave through Finish and Deliver, which post the answer to the main
// queue. Apart from set-up and the clean-up after the join, only the worker thread uses the
// transfers and the multi handle; other threads do no more than wake it under the inbox mutex.
struct HttpClient::Worker {
  Worker(MainQueue& q, HttpClientOptions o) : queue(q), options(std::move(o)) {
    std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi = curl_multi_init();
    inbox->multi = multi;
    // Started last, since Run uses the multi handle at once. The picture state belongs to the
    // calling thread, so it has to be released on this one.
    thread = std::thread([this] {
      Run();
      ReleasePictureThreadState();
    });
  }

  ~Worker() {
    {
      std::lock_guard lock(inbox->mutex);
      inbox->stop = true;
      inbox->WakeLocked();
    }
    thread.join();
    {
      std::lock_guard lock(inbox->mutex);
      inbox->multi = nullptr;
    }
    // Runs after the join, so no other thread touches the map. Each easy handle leaves the multi
    // handle before its Transfer frees it, and the multi handle goes last.
    for (auto& [easy, transfer] : transfers) curl_multi_remove_handle(multi, easy);
    transfers.clear();
    curl_multi_cleanup(multi);
  }

  void Run() {
    std::vector<std::pair<std::shared_ptr<HttpCall>, HttpRequest>> incoming;
    std::vector<std::uint64_t> cancels;
    for (;;) {
      {
        std::lock_guard lock(inbox->mutex);
        if (inbox->stop) return;
        // Swapping keeps the lock short: the curl work below runs without it, so Send and Cancel
        // on the main thread do not wait for a transfer.
        incoming.swap(inbox->incoming);
        cancels.swap(inbox->cancels);
      }
      for (std::uint64_t id : cancels) Drop(id);
      cancels.clear();
      for (auto& [call, request] : incoming) {
        // A request cancelled before it started is not in the map, so Drop found nothing for it;
        // this flag is what stops it. A cancel that comes later leaves its id for the next round.
        if (!call->cancelled.load()) Start(std::move(call), std::move(request));
      }
      incoming.clear();

      int running = 0;
      curl_multi_perform(multi, &running);
      int left = 0;
      while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        CURL* easy = message->easy_handle;
        // Copied out first, because the message is no longer valid once its handle is removed from
        // the multi handle.
        const CURLcode result = message->data.result;
        curl_multi_remove_handle(multi, easy);
        auto it = transfers.find(easy);
        if (it == transfers.end()) continue;
        Finish(*it->second, result);
        transfers.erase(it);
      }
      // Sleeps for up to a second, but returns early on socket activity or a wake-up. A wake-up
      // sent before the poll begins makes it return at once, so a request queued since the swap
      // above does not wait.
      curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
  }

  void Drop(std::uint64_t id) {
    // Searches by id since the map is keyed by curl handle. Finding nothing is normal: the
    // transfer may have finished or never started.
    for (auto it = transfers.begin(); it != transfers.end(); ++it) {
      if (it->second->call->id == id) {
        curl_multi_remove_handle(multi, it->first);
        transfers.erase(it);
        return;
      }
    }
  }

  // Sets up one transfer and hands it to the multi handle. Each early return first delivers a
  // failure, so the caller still gets an answer and the call is counted out. The Transfer lives on
  // the heap because curl keeps pointers into it, and those stay valid when the unique_ptr moves
  // into the map.
  void Start(std::shared_ptr<HttpCall> call, HttpRequest request) {
    auto transfer = std::make_unique<Transfer>();
    transfer->call = std::move(call);
    transfer->request = std::move(request);
    const HttpRequest& r = transfer->request;

    for (const auto& [name, value] : r.headers) {
      if (!ValidHeaderName(name) || !ValidHeaderValue(value)) {
        Deliver(transfer->call, Failure("invalid header \"" + name + "\": request not sent"));
        return;
      }
    }

    CURL* easy = curl_easy_init();
    if (!easy) {
      Deliver(transfer->call, Failure("could not create a transfer"));
      return;
    }
    transfer->easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, options.userAgent.c_str());
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, options.verifyTls ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, options.verifyTls ? 2L : 0L);
    if (!options.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, options.caFile.c_str());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    if (r.timeout) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(r.timeout->count()));

    // No "Expect: 100-continue" pause before large bodies.
    transfer->headers = curl_slist_append(transfer->headers, "Expect:");
    bool hasContentType = false;
    for (const auto& [name, value] : r.headers) {
      // "Name;" is how curl sends a header with an empty value.
      const std::string line = value.empty() ? name + ";" : name + ": " + value;
      transfer->headers = curl_slist_append(transfer->headers, line.c_str());
      // Compared without regard to case, so a caller's "content-type" also replaces the default
      // one added for Form and Raw.
      if (curl_strequal(name.c_str(), "Content-Type")) hasContentType = true;
    }

    switch (r.kind) {
      case HttpRequest::Kind::Get:
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        break;
      case HttpRequest::Kind::Form:
        transfer->formBody = EncodePairs(r.fields.Items());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->formBody.size()));
        // curl does not copy this body, so it has to live in the Transfer until the request is
        // done. The size is set separately, so zero bytes in the data do not cut it short.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->formBody.c_str());
        if (!hasContentType) {
          transfer->headers =
              curl_slist_append(transfer->headers, "Content-Type: application/x-www-form-urlencoded");
        }
        break;
      case HttpRequest::Kind::Multipart: {
        transfer->mime = curl_mime_init(easy);
        for (const auto& [name, value] : r.fields.Items()) {
          curl_mimepart* part = curl_mime_addpart(transfer->mime);
          curl_mime_name(part, name.c_str());
          // Unlike POSTFIELDS, curl_mime_data copies the bytes, and the explicit size lets them
          // contain zeros.
          curl_mime_data(part, value.data(), value.size());
        }
        for (const FilePart& file : r.files) {
          curl_mimepart* part = curl_mime_addpart(transfer->mime);
          curl_mime_name(part, file.field.c_str());
          curl_mime_filename(part, file.fileName.c_str());
          curl_mime_type(part, file.contentType.c_str());
          curl_mime_data(part, file.bytes.data(), file.bytes.size());
        }
        curl_easy_setopt(easy, CURLOPT_MIMEPOST, transfer->mime);
        break;
      }
      case HttpRequest::Kind::Raw:
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r.body.c_str());
        if (!hasContentType) {
          const std::string line = "Content-Type: " + r.contentType;
          transfer->headers = curl_slist_append(transfer->headers, line.c_str());
        }
        break;
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);

    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
      Deliver(transfer->call, Failure("could not start the transfer"));
      return;
    }
    transfers.emplace(easy, std::move(transfer));
  }

  static HttpResponse Failure(std::string text) {
    HttpResponse response;
    response.error = true;
    response.errorText = std::move(text);
    return response;
  }

  // Builds the answer on the worker thread, including the picture decoding, which keeps that work
  // off the main thread. Transport failures are tested first: a transfer that breaks off after a
  // 200 keeps that status and the bytes received, yet counts as an error.
  void Finish(Transfer& transfer, CURLcode result) {
    HttpResponse response;
    long status = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    response.status = status;
    response.body = std::move(transfer.received);
    if (result != CURLE_OK) {
      response.error = true;
      // Stopping in OnBody reaches this point as a general write error; the flag allows a message
      // that names the real cause.
      if (transfer.tooLarge) {
        response.errorText = "answer larger than the 64 MiB limit";
      } else {
        // The buffer starts out empty and curl fills it only when it has details, so the generic
        // text for the code is the fallback.
        response.errorText = transfer.errorBuffer[0] ? transfer.errorBuffer : curl_easy_strerror(result);
      }
    } else if (status >= 400) {
      response.error = true;
      // The prefix is fixed text and does not reflect the protocol used; a 404 gives "HTTP/1.1
      // 404".
      response.errorText = "HTTP/1.1 " + std::to_string(status);
    } else if (transfer.request.picture) {
      std::string why;
      response.picture = DecodePicture(response.body, transfer.request.url, &why);
      if (!response.picture) {
        response.error = true;
        response.errorText = why;
      }
    }
    Deliver(transfer.call, std::move(response));
  }

  // Hands the answer to the main thread; the checks run there, at delivery time.
  void Deliver(const std::shared_ptr<HttpCall>& call, HttpResponse response) {
    queue.Post([call, response = std::move(response)]() {
      // Tested here and not when posting, because the cancel or the end of the client may come
      // while the answer waits in the queue.
      if (call->cancelled.load() || !call->client->alive.load()) return;
      if (call->bound) {
        auto alive = call->owner.lock();
        // The owner has ended when its token is gone or holds false. The call is still counted
        // out, and its captures are released here on the main thread.
        if (!alive || !*alive) {
          call->Settle();
          call->callback = nullptr;
          return;
        }
      }
      call->Settle();
      // Moved to a local first, so a callback that cancels its own request clears the empty member
      // and not the function that is running.
      auto callback = std::move(call->callback);
      call->callback = nullptr;
      if (callback) callback(response);
    });
  }

  MainQueue& queue;
  HttpClientOptions options;
  std::shared_ptr<detail::Inbox> inbox = std::make_shared<detail::Inbox>();
  std::shared_ptr<detail::ClientShared> shared = std::make_shared<detail::ClientShared>();
  CURLM* multi = nullptr;
  std::map<CURL*, std::unique_ptr<Transfer>> transfers;  // worker thread only
  std::thread thread;
};

HttpClient::HttpClient(MainQueue& queue, HttpClientOptions options)
    : worker_(std::make_unique<Worker>(queue, std::move(options))) {}

HttpClient::~HttpClient() {
  // Comes before the worker is stopped, so answers it posts while winding down are dropped as
  // well.
  worker_->shared->alive = false;
  worker_.reset();
}

HttpRequestHandle HttpClient::Send(HttpRequest request, Callback callback) {
  auto call = std::make_shared<HttpCall>();
  call->callback = std::move(callback);
  return Submit(std::move(call), std::move(request));
}

HttpRequestHandle HttpClient::Send(HttpRequest request, const Lifetime& owner, Callback callback) {
  auto call = std::make_shared<HttpCall>();
  call->callback = std::move(callback);
  call->bound = true;
  call->owner = owner.Token();
  return Submit(std::move(call), std::move(request));
}

HttpRequestHandle HttpClient::Submit(std::shared_ptr<detail::HttpCall> call, HttpRequest request) {
  call->id = nextId_.fetch_add(1);
  call->client = worker_->shared;
  call->inbox = worker_->inbox;
  // Counted before the worker can see the call, so its answer cannot lower the counter first.
  worker_->shared->inFlight.fetch_add(1);
  {
    std::lock_guard lock(worker_->inbox->mutex);
    worker_->inbox->incoming.emplace_back(call, std::move(request));
    worker_->inbox->WakeLocked();
  }
  return HttpRequestHandle(std::move(call));
}

std::size_t HttpClient::InFlight() const { return worker_->shared->inFlight.load(); }

}  // namespace engine
