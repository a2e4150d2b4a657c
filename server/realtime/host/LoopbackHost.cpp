// Test and benchmark host of the real-time server alone, on 127.0.0.1: a bare HTTP listener
// that hands "/mgpio/" upgrades over, plus a "/notify" endpoint to push player notices.
// Tokens are accepted when they read "token-" followed by the user id.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "realtime/RealtimeServer.h"

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

namespace {

struct Options {
  unsigned short port = 0;
  int threads = 2;
  realtime::Config config;
  bool quiet = false;
};

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto next = [&]() -> long long {
      if (i + 1 >= argc) {
        std::cerr << "missing value for " << arg << "\n";
        std::exit(2);
      }
      return std::atoll(argv[++i]);
    };
    if (arg == "--port") o.port = static_cast<unsigned short>(next());
    else if (arg == "--threads") o.threads = static_cast<int>(next());
    else if (arg == "--ping-interval") o.config.pingInterval = std::chrono::milliseconds(next());
    else if (arg == "--ping-timeout") o.config.pingTimeout = std::chrono::milliseconds(next());
    else if (arg == "--connect-timeout") o.config.connectTimeout = std::chrono::milliseconds(next());
    else if (arg == "--rate") o.config.messagesPerSecond = static_cast<double>(next());
    else if (arg == "--burst") o.config.messageBurst = static_cast<double>(next());
    else if (arg == "--rooms") o.config.roomsPerConnection = static_cast<int>(next());
    else if (arg == "--max-payload") o.config.maxPayload = static_cast<std::size_t>(next());
    else if (arg == "--wait-seconds") o.config.waitSecondsOverride = static_cast<int>(next());
    else if (arg == "--quiet") o.quiet = true;
    else {
      std::cerr << "unknown option " << arg << "\n";
      std::exit(2);
    }
  }
  return o;
}

std::string QueryValue(std::string_view target, std::string_view key) {
  const auto q = target.find('?');
  if (q == std::string_view::npos) return {};
  std::string_view query = target.substr(q + 1);
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    const auto eq = pair.find('=');
    if (eq != std::string_view::npos && pair.substr(0, eq) == key) return std::string(pair.substr(eq + 1));
  }
  return {};
}

class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(tcp::socket&& socket, realtime::RealtimeServer& server) : stream_(std::move(socket)), server_(server) {}

  void Run() {
    stream_.expires_after(std::chrono::seconds(10));
    http::async_read(stream_, buffer_, request_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (!ec) self->OnRequest();
    });
  }

 private:
  void OnRequest() {
    const std::string_view target(request_.target().data(), request_.target().size());
    if (target.substr(0, 7) == "/mgpio/") {
      stream_.expires_never();
      server_.Accept(std::move(stream_), std::move(request_));
      return;
    }
    auto response = std::make_shared<http::response<http::string_body>>(http::status::not_found, request_.version());
    if (target.substr(0, 8) == "/notify?") {
      realtime::wire::Json data{{"transaction", {{"paymentStatus", QueryValue(target, "status")}}}};
      const auto count = server_.NotifyPlayer(QueryValue(target, "userId"), "approved_notify", data);
      response->result(http::status::ok);
      response->body() = std::to_string(count);
    }
    response->keep_alive(false);
    response->prepare_payload();
    http::async_write(stream_, *response, [self = shared_from_this(), response](beast::error_code, std::size_t) {
      beast::error_code ignored;
      self->stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    });
  }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  http::request<http::string_body> request_;
  realtime::RealtimeServer& server_;
};

void AcceptNext(tcp::acceptor& acceptor, net::io_context& ioc, realtime::RealtimeServer& server) {
  acceptor.async_accept(net::make_strand(ioc), [&](beast::error_code ec, tcp::socket socket) {
    if (ec) return;
    std::make_shared<HttpSession>(std::move(socket), server)->Run();
    AcceptNext(acceptor, ioc, server);
  });
}

}  // namespace

int main(int argc, char** argv) {
  Options options = ParseOptions(argc, argv);
  net::io_context ioc;

  realtime::Hooks hooks;
  hooks.checkToken = [](const std::string& userId, const std::string& token) { return token == "token-" + userId; };
  hooks.waitingSeconds = [](const std::string&) { return 30; };
  if (!options.quiet) hooks.log = [](std::string_view line) { std::cerr << "realtime: " << line << "\n"; };
  realtime::RealtimeServer server(ioc, options.config, hooks);

  tcp::acceptor acceptor(ioc, tcp::endpoint(net::ip::make_address("127.0.0.1"), options.port));
  AcceptNext(acceptor, ioc, server);

  auto stop = [&] {
    beast::error_code ignored;
    acceptor.close(ignored);
    server.Shutdown();
    ioc.stop();
  };
  net::signal_set signals(ioc, SIGINT, SIGTERM);
  signals.async_wait([&](beast::error_code, int) { stop(); });
  // The parent closing our stdin ends us too, so a crashed test leaves nothing behind.
  std::thread stdinWatch([&] {
    char c;
    while (::read(0, &c, 1) > 0) {
    }
    net::post(ioc, stop);
  });
  stdinWatch.detach();

  std::cout << "realtime-loopback-host listening on 127.0.0.1:" << acceptor.local_endpoint().port() << std::endl;

  std::vector<std::thread> pool;
  for (int i = 1; i < options.threads; ++i) pool.emplace_back([&] { ioc.run(); });
  ioc.run();
  for (auto& t : pool) t.join();
  return 0;
}
