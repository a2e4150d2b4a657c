// Socket.IO client: one connection to one server, kept open for the life of the object.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/net/socketio/Packet.h"
#include "engine/runtime/Lifetime.h"
#include "engine/runtime/MainQueue.h"

namespace engine::socketio {

using Millis = std::chrono::milliseconds;

// How a client is made. Defaults are the application's connection settings.
struct ClientDef {
  std::string url;                      // http, https, ws or wss; https/wss use TLS
  std::string path = "/mgpio/";
  std::string query = "EIO=4&transport=websocket";
  MainQueue* mainQueue = nullptr;       // required, must outlive the client: every event goes through it
  bool autoConnect = true;              // connect as soon as the client exists
  Millis reconnectDelay{5000};          // fixed wait after a lost connection, then retry (forever)
  Millis connectTimeout{20000};         // TCP + TLS + WebSocket + Engine.IO open + Socket.IO connect
  // Used only when the server's open packet leaves them out; the server's values rule.
  Millis pingInterval{25000};
  Millis pingTimeout{60000};
  Millis ackExpiry{std::chrono::seconds(1800)};  // an unanswered acknowledgement fails after this
  std::size_t maxIncoming = 16u << 20;  // largest frame we accept from the server
  Json auth;                            // optional object sent with the CONNECT packet
  std::string caFile;                   // extra trusted CAs (PEM) besides the system store
};

enum class State { Disconnected, Connecting, Connected, Closed };

// Connection notices; the text is the socket id (Open), the error (Error) or the reason (Close).
enum class Status { Open, Error, Close };

enum class EmitResult {
  Queued,        // handed to the I/O thread for sending
  NotConnected,  // dropped: no connection right now (nothing is queued or retried)
  TooLarge,      // dropped: the frame exceeds the server's maxPayload
  Invalid,       // dropped: empty or reserved event name
};

struct AckReply {
  bool ok = false;
  Json args = Json::array();  // the server's acknowledgement arguments when ok
  std::string error;          // "not connected", "too large", "disconnected", "expired", "closed"
};

using EventHandler = std::function<void(const Json& args)>;
using StatusHandler = std::function<void(const std::string& text)>;
using AckHandler = std::function<void(const AckReply& reply)>;

class Dispatcher;

// Removes its handler when dropped. Main thread only.
class [[nodiscard]] Subscription {
 public:
  Subscription() = default;
  Subscription(std::weak_ptr<Dispatcher> d, std::uint64_t id) : dispatcher_(std::move(d)), id_(id) {}
  ~Subscription() { Reset(); }
  Subscription(Subscription&& o) noexcept : dispatcher_(std::move(o.dispatcher_)), id_(o.id_) { o.id_ = 0; }
  Subscription& operator=(Subscription&& o) noexcept;
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  void Reset();

 private:
  std::weak_ptr<Dispatcher> dispatcher_;
  std::uint64_t id_ = 0;
};

// The connection runs on a thread of its own; all handlers run on the main thread when
// the main queue is drained, in arrival order. After a lost connection (transport close or
// error, ping time-out, parse error, connect time-out) it reconnects after reconnectDelay;
// after Close(), a server DISCONNECT or a CONNECT_ERROR it stays closed until Connect().
// Each reconnection is a new session: server-side state (rooms) is not restored.
// Events the server sends with an ack id are delivered, but never acknowledged: none of
// our servers asks for one.
class Client {
 public:
  explicit Client(ClientDef def);
  // Closes the connection (a close frame when possible, bounded in time) and joins the
  // I/O thread. Main thread; not from inside one of this client's handlers.
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Opens the connection (again) after Close() or a refused connect. Any thread.
  void Connect();
  // Sends DISCONNECT, closes, and never reconnects on its own. Any thread, also from
  // inside a handler. Pending acknowledgements fail with "closed".
  void Close();

  // Sends an event with one argument (EmitArgs: an array of arguments). Any thread.
  // While disconnected the event is dropped (result NotConnected): callers that need
  // delivery must check the result themselves. An ack handler, if given, is called once
  // on the main thread: with the server's reply, or with the reason it never will be.
  EmitResult Emit(std::string_view event, const Json& arg, AckHandler ack = {});
  EmitResult EmitArgs(std::string_view event, const Json& args, AckHandler ack = {});

  // Handlers for a named event (args: the event's arguments as an array) and for
  // connection notices. Main thread only; may be called from inside a handler.
  Subscription On(std::string event, EventHandler fn);
  Subscription OnStatus(Status kind, StatusHandler fn);
  // Same, tied to an owner: skipped and forgotten once the owner has ended.
  void On(std::string event, const Lifetime& owner, EventHandler fn);
  void OnStatus(Status kind, const Lifetime& owner, StatusHandler fn);

  // A snapshot from the I/O thread; it may change right after the call.
  State state() const;
  // The server's maxPayload of the current or last session (0 before the first one).
  std::int64_t maxPayload() const;

 private:
  class Core;
  struct Io;
  void FailLater(AckHandler ack, std::string error);

  MainQueue* queue_ = nullptr;
  std::unique_ptr<Io> io_;  // declared first of the two: the core dies before the io_context
  std::shared_ptr<Dispatcher> dispatcher_;
  std::shared_ptr<Core> core_;
};

}  // namespace engine::socketio
