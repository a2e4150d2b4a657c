// Loopback listener for tests and benchmarks: hands upgrades to the real-time server.
#include "LoopbackListener.h"

#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace realtime {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

namespace {

// Returns the raw text after "=" of the first pair whose key matches, with no percent-decoding; a
// missing key and an empty value both give "". For "/notify?userId=7&status=ok" and "status", the
// pair "userId=7" is cut off first, then "ok" is returned.
std::string QueryValue(std::string_view target, std::string_view key) {
  const auto q = target.find('?');
  if (q == std::string_view::npos) return {};
  std::string_view query = target.substr(q + 1);
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    // Without the npos case, npos + 1 wraps to 0 and the last pair would be read forever.
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    const auto eq = pair.find('=');
    if (eq != std::string_view::npos && pair.substr(0, eq) == key) return std::string(pair.substr(eq + 1));
  }
  return {};
}

// Serves one request per connection. Only the pending handlers' shared_ptr keeps a session alive,
// so it must be created by make_shared before Run().
class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(tcp::socket&& socket, RealtimeServer& server) : stream_(std::move(socket)), server_(server) {}

  void Run() {
    // One deadline for reading the request and, as it is not renewed, for writing the reply too.
    stream_.expires_after(std::chrono::seconds(10));
    http::async_read(stream_, buffer_, request_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (!ec) self->OnRequest();
    });
  }

 private:
  void OnRequest() {
    const std::string_view target(request_.target().data(), request_.target().size());
    if (target.substr(0, 7) == "/mgpio/") {
      // Lifted before the move, or the ten-second deadline would go along with the stream.
      stream_.expires_never();
      server_.Accept(std::move(stream_), std::move(request_));
      return;
    }
    // Shared with the write handler because async_write needs the message alive until it
    // completes. It stays a 404 unless the target is "/notify?".
    auto response = std::make_shared<http::response<http::string_body>>(http::status::not_found, request_.version());
    if (target.substr(0, 8) == "/notify?") {
      wire::Json data{{"transaction", {{"paymentStatus", QueryValue(target, "status")}}}};
      const auto count = server_.NotifyPlayer(QueryValue(target, "userId"), "approved_notify", data);
      response->result(http::status::ok);
      // The body is the number of connections the notice was queued for, "0" when the player has
      // none.
      response->body() = std::to_string(count);
    }
    response->keep_alive(false);
    // Sets Content-Length from the body, so it follows the last change to it.
    response->prepare_payload();
    http::async_write(stream_, *response, [self = shared_from_this(), response](beast::error_code, std::size_t) {
      beast::error_code ignored;
      self->stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    });
  }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  http::request<http::string_body> request_;
  RealtimeServer& server_;
};


}  // namespace

LoopbackListener::LoopbackListener(net::io_context& ioc, RealtimeServer& server, unsigned short port)
    : ioc_(ioc), server_(server), acceptor_(ioc, tcp::endpoint(net::ip::make_address("127.0.0.1"), port)) {
  AcceptNext();
}

unsigned short LoopbackListener::port() const { return acceptor_.local_endpoint().port(); }

// Closing the acceptor fails the pending accept, which ends the AcceptNext() chain; sessions
// already running carry on. The listener must outlive the posted handler.
void LoopbackListener::Stop() {
  net::post(acceptor_.get_executor(), [this] {
    beast::error_code ignored;
    acceptor_.close(ignored);
  });
}

void LoopbackListener::AcceptNext() {
  // A strand per connection keeps its handlers from overlapping when several threads run the
  // io_context.
  acceptor_.async_accept(net::make_strand(ioc_), [this](beast::error_code ec, tcp::socket socket) {
    if (ec) return;
    std::make_shared<HttpSession>(std::move(socket), server_)->Run();
    AcceptNext();
  });
}

}  // namespace realtime
