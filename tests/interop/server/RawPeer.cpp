// Bare WebSocket peer over Beast, its own I/O thread, frames handed to the test thread.
#include "RawPeer.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <future>

namespace realtime::test {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

// Connects and shakes hands in the calling thread, then leaves the stream to one I/O thread.
// ReadLoop runs there, answers pings itself and puts other frames in a queue guarded by mu_, from
// which Next and NextStartingWith take them in order. Text and Binary go the other way: they post
// the write to the I/O thread and wait for it, so the stream is never used by two threads at once.
// HttpStatus stands apart and does one blocking exchange on its own connection.
RawPeer::RawPeer(unsigned short port, const std::string& target) : ws_(ioc_) {
  beast::error_code ec;
  beast::get_lowest_layer(ws_).connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port), ec);
  if (!ec) ws_.handshake("127.0.0.1", target, ec);
  opened_ = !ec;
  if (!opened_) return;
  ws_.read_message_max(64u << 20);
  // The first read must be pending before the thread starts, or run() would find no work and
  // return at once.
  ReadLoop();
  thread_ = std::thread([this] { ioc_.run(); });
}

RawPeer::~RawPeer() {
  // Closing on the I/O thread makes the pending read fail; ReadLoop then starts no new one, run()
  // returns and the join can finish. A peer that never opened has no thread to join.
  net::post(ioc_, [this] {
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
  });
  if (thread_.joinable()) thread_.join();
}

void RawPeer::ReadLoop() {
  ws_.async_read(buffer_, [this](beast::error_code ec, std::size_t) {
    if (ec) {
      std::lock_guard lock(mu_);
      closed_ = true;
      cv_.notify_all();
      return;
    }
    std::string frame = beast::buffers_to_string(buffer_.data());
    // Without this the next message would be appended to the present one.
    buffer_.consume(buffer_.size());
    if (ws_.got_text() && frame == "2") {
      // The stream keeps the mode of the last write, which may have been binary.
      ws_.text(true);
      ws_.write(net::buffer(std::string("3")), ec);
    } else {
      std::lock_guard lock(mu_);
      frames_.push_back(std::move(frame));
      cv_.notify_all();
    }
    ReadLoop();
  });
}

void RawPeer::Write(std::string frame, bool binary) {
  std::promise<void> done;
  // Capturing by reference works because the wait below keeps frame and done alive until the
  // handler has run.
  net::post(ioc_, [&] {
    beast::error_code ec;
    ws_.binary(binary);
    ws_.write(net::buffer(frame), ec);
    done.set_value();
  });
  done.get_future().wait();
}

void RawPeer::Text(const std::string& frame) { Write(frame, false); }
void RawPeer::Binary(const std::string& frame) { Write(frame, true); }

std::optional<std::string> RawPeer::Next(std::chrono::milliseconds wait) {
  std::unique_lock lock(mu_);
  // Frames queued before the close are still handed out; nullopt comes only when the queue is
  // empty.
  if (!cv_.wait_for(lock, wait, [&] { return !frames_.empty() || closed_; }) || frames_.empty()) return std::nullopt;
  std::string frame = std::move(frames_.front());
  frames_.pop_front();
  return frame;
}

std::optional<std::string> RawPeer::NextStartingWith(const std::string& prefix, std::chrono::milliseconds wait) {
  // One deadline covers the whole search, so skipped frames do not extend the wait. They are gone
  // for later calls too.
  const auto until = std::chrono::steady_clock::now() + wait;
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    auto frame = Next(left);
    if (!frame) return std::nullopt;
    if (frame->rfind(prefix, 0) == 0) return frame;
  }
}

bool RawPeer::ClosedWithin(std::chrono::milliseconds wait) {
  std::unique_lock lock(mu_);
  return cv_.wait_for(lock, wait, [&] { return closed_; });
}

// Takes the first two frames from the queue, so it has to come before other reads on this peer.
bool RawPeer::Handshake() {
  auto open = Next();
  if (!open || open->rfind("0{", 0) != 0) return false;
  Text("40");
  auto connected = Next();
  return connected && connected->rfind("40{\"sid\":", 0) == 0;
}

int HttpStatus(unsigned short port, const std::string& target, bool upgrade) {
  net::io_context ioc;
  beast::tcp_stream stream(ioc);
  beast::error_code ec;
  stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port), ec);
  if (ec) return 0;
  http::request<http::empty_body> req(http::verb::get, target, 11);
  req.set(http::field::host, "127.0.0.1");
  if (upgrade) {
    req.set(http::field::connection, "Upgrade");
    req.set(http::field::upgrade, "websocket");
    req.set(http::field::sec_websocket_version, "13");
    req.set(http::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ==");
  }
  http::write(stream, req, ec);
  if (ec) return 0;
  beast::flat_buffer buffer;
  http::response<http::string_body> res;
  http::read(stream, buffer, res, ec);
  return ec ? 0 : static_cast<int>(res.result_int());
}

}  // namespace realtime::test
