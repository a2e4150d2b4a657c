// The service's one TCP listener: HTTP for the API, WebSocket upgrades on "/mgpio/" handed on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include "http/ConnectionGate.h"
#include "http/Message.h"

namespace server {
class WorkerPool;
}

namespace server::http {

// Receives the stream and the already-read upgrade request of a WebSocket connection whose
// target starts with "/mgpio/", and the connection's counted place, to hold as long as it is
// open. Runs on an I/O thread; it takes ownership of all three.
using UpgradeHook = std::function<void(boost::beast::tcp_stream&&,
                                       boost::beast::http::request<boost::beast::http::string_body>&&,
                                       ConnectionSlot&&)>;

// Answers one parsed request; runs on an I/O thread, possibly several at once.
using RequestHandler = std::function<Response(const Request&)>;

struct ListenerDef {
  std::string host = "127.0.0.1";
  std::uint16_t port = 0;  // 0: any free port
  std::size_t maxBodyBytes = 64 * 1024;
  std::size_t maxUploadBytes = 8 * 1024 * 1024;
  // Paths whose bodies may reach maxUploadBytes.
  std::function<bool(const std::string& path)> isUploadPath;
  int idleSeconds = 30;  // a connection silent this long is closed
  // Open connections (HTTP and WebSocket) in all and per peer address; 0: no limit. One over
  // a limit is closed at once. The total is also kept below the process's open-file limit.
  int maxConnections = 1024;
  int maxConnectionsPerAddress = 128;
  // Requests for which this is true run on `slowPool` (the I/O thread goes on with others);
  // when the pool refuses (full, or too much from that address) the answer is `busy`.
  std::function<bool(const Request&)> isSlow;
  WorkerPool* slowPool = nullptr;
  std::function<Response()> busy;
  // Requests for which this is true run on the writing lane of the connection's context (null:
  // none, they run where they were read), so a write waiting for its commit holds up no other
  // connection of its I/O thread. Never refused: a connection has one request at a time, so the
  // connection limits bound what waits there.
  std::function<bool(const Request&)> isWriting;
  std::function<boost::asio::io_context*(const boost::asio::execution_context&)> writingLaneOf;
  // The context each new connection lives on (a context run by one thread keeps a request's
  // read, handling and answer on that thread, with no hand-over between threads); null: the
  // listener's own.
  std::function<boost::asio::io_context&()> sessionContext;
};

class Listener : public std::enable_shared_from_this<Listener> {
 public:
  Listener(boost::asio::io_context& io, ListenerDef def, RequestHandler handler);
  // Binds and listens; throws boost::system::system_error when the address is taken.
  void Start();
  // The bound port (after Start).
  std::uint16_t Port() const { return port_; }
  // Replaces the WebSocket hook; call before Start. Without one, upgrades get 503.
  void SetUpgradeHook(UpgradeHook hook) { upgrade_ = std::move(hook); }
  // Stops accepting; open connections end with their current request.
  void Stop();
  // Connections open now (HTTP and WebSocket).
  std::size_t OpenConnections() const { return gate_->Open(); }

 private:
  void Accept();
  void OnAccepted(boost::asio::ip::tcp::socket socket);
  void OnAcceptFailed(const boost::system::error_code& ec);

  boost::asio::io_context& io_;
  ListenerDef def_;
  RequestHandler handler_;
  UpgradeHook upgrade_;
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::steady_timer acceptPause_;
  std::shared_ptr<ConnectionGate> gate_;
  std::uint16_t port_ = 0;
  // Failed accepts since the last good one: the burst is logged once and waited out.
  int acceptFailures_ = 0;
};

}  // namespace server::http
