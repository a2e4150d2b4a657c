// LoopbackServer: Beast sessions on an io_context run by two threads.
#include "testsupport/LoopbackServer.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <cctype>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// Answers HTTP requests on a loopback port with replies the test has set up. Each connection is a
// Session that reads a request, passes it to Handle with a callback, writes the reply and reads
// again if the connection stays open. Handle records the request, then either calls the callback
// at once or parks it in waiting_ until Release. Two threads run the io_context while the test
// calls from its own, so mutex_ guards the maps and the record. Pending operations and parked
// callbacks hold a shared pointer to their session, which keeps it alive.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, LoopbackServer& server) : socket_(std::move(socket)), server_(server) {}

  void Read() {
    // Clears the last request's fields and body. buffer_ is kept, because it may already hold the
    // first bytes of the next request.
    request_ = {};
    http::async_read(socket_, buffer_, request_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      // On an error or a closed connection nothing new is started, so the last pointer to the
      // session goes and the socket closes.
      if (ec) return;
      self->OnRequest();
    });
  }

 private:
  void OnRequest() {
    SeenRequest seen;
    seen.method = std::string(request_.method_string());
    seen.target = std::string(request_.target());
    for (const auto& field : request_) {
      std::string name(field.name_string());
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // When a header is repeated, the last value replaces the earlier ones.
      seen.headers[name] = std::string(field.value());
    }
    seen.body = request_.body();
    server_.Handle(std::move(seen), [self = shared_from_this()](Reply reply) {
      // Release calls this on the test's thread; posting moves the write to a thread that runs the
      // io_context.
      asio::post(self->socket_.get_executor(), [self, reply = std::move(reply)] { self->Write(reply); });
    });
  }

  // The reply is copied into response_ because async_write needs the message to live until it
  // completes.
  void Write(const Reply& reply) {
    response_ = {};
    response_.result(static_cast<http::status>(reply.status));
    response_.version(11);
    response_.set(http::field::content_type, reply.contentType);
    response_.body() = reply.body;
    // Comes after the version, which decides how keep-alive is expressed in the header, and
    // follows what the client asked for.
    response_.keep_alive(request_.keep_alive());
    // Sets the content length from the body, so the body must be in place by now.
    response_.prepare_payload();
    http::async_write(socket_, response_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (!ec && self->response_.keep_alive()) self->Read();
    });
  }

  tcp::socket socket_;
  LoopbackServer& server_;
  beast::flat_buffer buffer_;
  http::request<http::string_body> request_;
  http::response<http::string_body> response_;
};

// "/a?x=1" gives "/a"; a target without "?" is returned whole.
std::string PathOf(const std::string& target) { return target.substr(0, target.find('?')); }

}  // namespace

// Port 0 lets the system pick a free one. The acceptor is built on io, so io must be declared
// first.
struct LoopbackServer::Net {
  asio::io_context io;
  tcp::acceptor acceptor{io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
};

LoopbackServer::LoopbackServer() : net_(std::make_unique<Net>()) {
  // The pending accept must exist before the threads start, since run() returns at once when there
  // is no work.
  Accept();
  for (int i = 0; i < 2; ++i) threads_.emplace_back([this] { net_->io.run(); });
}

LoopbackServer::~LoopbackServer() {
  net_->io.stop();
  for (auto& thread : threads_) thread.join();
  std::lock_guard lock(mutex_);
  // Parked callbacks hold sessions, and so sockets, which have to go while the io_context still
  // exists.
  waiting_.clear();
}

// Each accepted connection starts the next accept; an error ends the chain.
void LoopbackServer::Accept() {
  net_->acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
    if (ec) return;
    std::make_shared<Session>(std::move(socket), *this)->Read();
    Accept();
  });
}

std::string LoopbackServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(net_->acceptor.local_endpoint().port()) + path;
}

void LoopbackServer::Serve(const std::string& path, Reply reply) {
  std::lock_guard lock(mutex_);
  replies_[path] = std::move(reply);
}

// A path given to both Hold and Serve is held, because Handle looks here first.
void LoopbackServer::Hold(const std::string& path, Reply reply) {
  std::lock_guard lock(mutex_);
  held_[path] = std::move(reply);
}

void LoopbackServer::Handle(SeenRequest request, std::function<void(Reply)> answer) {
  const std::string path = PathOf(request.target);
  std::unique_lock lock(mutex_);
  seen_.push_back(std::move(request));
  if (auto held = held_.find(path); held != held_.end()) {
    // The reply is copied now, so a later Hold on the same path does not change requests already
    // waiting.
    waiting_[path].push_back([answer, reply = held->second] { answer(reply); });
    changed_.notify_all();
    return;
  }
  auto fixed = replies_.find(path);
  Reply reply = fixed != replies_.end() ? fixed->second : Reply{404, "not found", "text/plain"};
  // The callback runs without the lock, as in Release, so other requests are not kept waiting by
  // it.
  lock.unlock();
  answer(std::move(reply));
}

bool LoopbackServer::WaitHeld(const std::string& path, std::size_t count, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  // Counts the requests waiting now, not all that came: after two were held and one released, a
  // count of 2 waits for another.
  return changed_.wait_for(lock, limit, [&] { return waiting_[path].size() >= count; });
}

// Does nothing when no request is waiting, and such a call is not remembered; use WaitHeld first.
void LoopbackServer::Release(const std::string& path) {
  std::function<void()> answer;
  {
    std::lock_guard lock(mutex_);
    auto& queue = waiting_[path];
    if (queue.empty()) return;
    answer = std::move(queue.front());
    queue.erase(queue.begin());
  }
  answer();
}

std::vector<SeenRequest> LoopbackServer::Seen() const {
  std::lock_guard lock(mutex_);
  return seen_;
}

// The port is free again on return, so another process could take it later.
unsigned short ClosedPort() {
  asio::io_context io;
  tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  const unsigned short port = acceptor.local_endpoint().port();
  acceptor.close();
  return port;
}
