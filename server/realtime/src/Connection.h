// One Engine.IO session over WebSocket: handshake, heartbeat, Socket.IO packets, the room
// protocol and limits. Every member runs on the connection's executor unless marked otherwise.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/websocket/stream.hpp>

#include "CoalescingSocket.h"
#include "Hub.h"

namespace realtime {

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  using Request = boost::beast::http::request<boost::beast::http::string_body>;

  // The socket's executor must run one handler at a time (a strand, or a context of one thread).
  Connection(std::shared_ptr<Hub> hub, boost::asio::ip::tcp::socket&& socket, std::shared_ptr<const void> hold = nullptr);
  ~Connection();

  // Completes the WebSocket handshake and sends the open packet. Call once, after Register.
  void Start(Request request);
  // Queues a frame for this peer. Any thread.
  void Deliver(Frame frame);
  // Sends DISCONNECT and closes. Any thread.
  void Close();

 private:
  enum class State { Handshake, AwaitConnect, Connected, Closing };

  void OnAccept(boost::beast::error_code ec);
  void ReadNext();
  void OnRead(boost::beast::error_code ec, std::size_t bytes);
  void OnText(std::string_view frame);
  void OnBinary(std::size_t bytes);
  void OnSocketIo(std::string_view text);
  void OnEvent(wire::Packet packet);
  bool WithinRate();

  // The room protocol; each returns the acknowledgement body.
  wire::Json OnAssociate(const wire::Json& payload);
  wire::Json OnJoin(const wire::Json& payload);
  wire::Json OnGameStart(const wire::Json& payload);
  wire::Json OnLeave(const wire::Json& payload);
  wire::Json OnSendToRoom(const wire::Json& payload);
  // A plain relay taken from the packet's text without a tree; false: not one, parse it whole.
  bool OnPlainRelay(std::string_view text);
  // Checks and sends a relay; nullptr when sent, else why it was refused.
  template <class MakeFrame, class Body>
  const char* Relay(std::string_view room, std::string_view ev, MakeFrame&& makeFrame, Body&& body);
  bool TokenAccepted(const std::string& userId, const wire::Json& payload);

  void ArmPing(std::chrono::milliseconds after);
  void OnPingTimer(std::uint64_t generation);
  void Send(Frame frame);
  void Send(std::string text);

  // Leaves the rooms (telling the others), drops the binding and timers. Idempotent.
  void Teardown();
  // Breach of the protocol: a WebSocket close without a goodbye.
  void Fail(std::string_view reason);
  // Breach of a limit or our own close: DISCONNECT, then a WebSocket close once it is out.
  void Disconnect(std::string_view reason);
  // A dead or hostile peer: drops the socket at once.
  void Abort(std::string_view reason);
  void StartClose(boost::beast::websocket::close_code code);
  void Enqueue(Frame frame);
  void RefuseBinary(const wire::Packet& packet);

  std::shared_ptr<Hub> hub_;
  std::shared_ptr<const void> hold_;
  Request request_;
  boost::beast::websocket::stream<CoalescingSocket> ws_;
  boost::beast::flat_buffer buffer_;
  boost::asio::steady_timer pingTimer_;
  boost::asio::steady_timer connectTimer_;

  State state_ = State::Handshake;
  bool tornDown_ = false;
  bool disconnecting_ = false;
  bool closeStarted_ = false;

  std::uint64_t pingGeneration_ = 0;
  bool awaitingPong_ = false;

  // A binary packet whose attachments are still being read.
  std::optional<wire::Packet> pendingBinary_;
  int attachmentsLeft_ = 0;
  std::size_t attachmentBytes_ = 0;

  double tokens_ = 0;
  std::chrono::steady_clock::time_point tokensAt_;
  int tokenFailures_ = 0;

  std::string boundUser_;
  struct Membership {
    std::shared_ptr<Room> room;
    std::string userId;
    // This member's relay byte allowance in the room.
    double relayBytes = 0;
    std::chrono::steady_clock::time_point relayBytesAt;
    bool refusing = false;  // one log line per run of refused relays
  };
  bool RelayWithinRate(Membership& member, std::size_t bytes);
  std::map<std::string, Membership, std::less<>> rooms_;  // by room name
};

}  // namespace realtime
