// A bare WebSocket peer for feeding the real-time server frames no Socket.IO client would send.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>

namespace realtime::test {

class RawPeer {
 public:
  // Opens the WebSocket to 127.0.0.1:port; Opened() tells whether the handshake succeeded.
  RawPeer(unsigned short port, const std::string& target = "/mgpio/?EIO=4&transport=websocket");
  ~RawPeer();

  bool Opened() const { return opened_; }
  void Text(const std::string& frame);
  void Binary(const std::string& frame);
  // The next text frame (pings are answered and skipped); nullopt on close or time-out.
  std::optional<std::string> Next(std::chrono::milliseconds wait = std::chrono::seconds(3));
  // The next text frame that starts with prefix, skipping others.
  std::optional<std::string> NextStartingWith(const std::string& prefix,
                                              std::chrono::milliseconds wait = std::chrono::seconds(3));
  // True once the server has closed the connection within the wait.
  bool ClosedWithin(std::chrono::milliseconds wait = std::chrono::seconds(3));
  // Reads the open packet, sends CONNECT and reads its answer. True when connected.
  bool Handshake();

 private:
  void ReadLoop();
  void Write(std::string frame, bool binary);

  boost::asio::io_context ioc_;
  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
  boost::beast::flat_buffer buffer_;
  std::thread thread_;
  bool opened_ = false;

  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::string> frames_;
  bool closed_ = false;
};

// Plain HTTP GET of a target; returns the status code (0 when the exchange failed).
int HttpStatus(unsigned short port, const std::string& target, bool upgrade);

}  // namespace realtime::test
