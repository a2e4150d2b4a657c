// A bare WebSocket echo server on 127.0.0.1, the ceiling the relay load client is checked
// against: every text message comes straight back, nothing parsed. Threads: argv[1] (default
// 4). Prints "listening on 127.0.0.1:<port>"; ends when its stdin closes.
#include <cstdlib>
#include <iostream>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "CoalescingSocket.h"

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

// Reads with the WebSocket layer and writes through the same gathering socket as our relay, so
// the echo costs the load client's peer as little as a server can.
class EchoSession : public std::enable_shared_from_this<EchoSession> {
 public:
  using Socket = net::ip::tcp::socket;
  explicit EchoSession(Socket socket) : ws_(std::move(socket)) {}
  void Start() {
    ws_.next_layer().socket().set_option(tcp::no_delay(true));
    ws_.async_accept([self = shared_from_this()](beast::error_code ec) {
      if (!ec) self->Read();
    });
  }

 private:
  void Read() {
    ws_.async_read(in_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec || self->ws_.next_layer().Unsent() > (1u << 20)) return;
      const auto data = self->in_.data();
      self->ws_.next_layer().AppendText(std::string_view(static_cast<const char*>(data.data()), data.size()));
      self->in_.consume(self->in_.size());
      self->Read();
    });
  }
  websocket::stream<realtime::CoalescingSocket> ws_;
  beast::flat_buffer in_;
};

// One io_context per thread, connections dealt out in turn: no lock shared between threads.
void AcceptEcho(std::vector<std::unique_ptr<net::io_context>>& iocs, tcp::acceptor& acceptor, std::size_t next) {
  auto& target = *iocs[next % iocs.size()];
  acceptor.async_accept(target, [&iocs, &acceptor, next](beast::error_code ec, tcp::socket socket) {
    if (ec) return;
    std::make_shared<EchoSession>(std::move(socket))->Start();
    AcceptEcho(iocs, acceptor, next + 1);
  });
}

}  // namespace

int main(int argc, char** argv) {
  const int threads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 4;
  std::vector<std::unique_ptr<net::io_context>> iocs;
  for (int i = 0; i < threads; ++i) iocs.push_back(std::make_unique<net::io_context>(1));
  net::io_context& ioc = *iocs.front();
  std::vector<net::executor_work_guard<net::io_context::executor_type>> work;
  for (auto& c : iocs) work.push_back(net::make_work_guard(*c));
  tcp::acceptor acceptor(ioc, tcp::endpoint(net::ip::make_address("127.0.0.1"), 0));
  acceptor.listen(net::socket_base::max_listen_connections);
  AcceptEcho(iocs, acceptor, 0);
  std::cout << "ws-echo-server listening on 127.0.0.1:" << acceptor.local_endpoint().port() << std::endl;
  std::thread lifeline([&] {
    char c;
    while (::read(0, &c, 1) > 0) {
    }
    for (auto& c : iocs) c->stop();
  });
  lifeline.detach();
  std::vector<std::thread> pool;
  for (int i = 1; i < threads; ++i) pool.emplace_back([&iocs, i] { iocs[i]->run(); });
  ioc.run();
  for (auto& t : pool) t.join();
  return 0;
}
