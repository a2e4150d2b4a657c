// One WebSocket connection (plain or TLS) for the client core; internal to the library.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/strand.hpp>

#include "engine/net/socketio/Address.h"
#include "engine/net/socketio/Client.h"

namespace engine::socketio::detail {

using Strand = boost::asio::strand<boost::asio::io_context::executor_type>;

struct LinkCallbacks {
  std::function<void()> onReady;                             // WebSocket handshake done
  std::function<void(bool binary, std::string data)> onFrame;
  std::function<void(std::string reason)> onDown;            // failure or close by the peer
};

// Everything runs on the strand the link was made with, and so must every call.
// After Shutdown or Abort no callback is made again.
class Link {
 public:
  virtual ~Link() = default;
  // Resolves, connects, does the TLS and WebSocket handshakes, then reads until down.
  virtual void Start(const Address& address, LinkCallbacks callbacks) = 0;
  // Queues a text frame; frames go out in order, one write at a time.
  virtual void Send(std::string frame) = 0;
  // Sends what is queued, then a close frame; bounded by the close time-out.
  virtual void Shutdown() = 0;
  // Drops the connection at once.
  virtual void Abort() = 0;
};

// tls is null for a plain connection; it must outlive the link.
std::shared_ptr<Link> MakeLink(Strand strand, boost::asio::ssl::context* tls, std::size_t maxIncoming,
                               Millis closeTimeout);

}  // namespace engine::socketio::detail
