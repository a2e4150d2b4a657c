// Socket.IO client: the connection state machine on one strand, delivery on the main thread.
#include "engine/net/socketio/Client.h"

#include <cassert>
#include <future>
#include <map>
#include <optional>
#include <thread>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>

#include "Dispatcher.h"
#include "Link.h"
#include "engine/net/socketio/Address.h"

namespace engine::socketio {

namespace asio = boost::asio;
using Clock = std::chrono::steady_clock;

// ---- Subscription ---------------------------------------------------------------------

Subscription& Subscription::operator=(Subscription&& o) noexcept {
  // The handler held so far is removed before the new one is taken over. Clearing the source's id
  // keeps its destructor from removing the handler that has just moved here.
  if (this != &o) {
    Reset();
    dispatcher_ = std::move(o.dispatcher_);
    id_ = o.id_;
    o.id_ = 0;
  }
  return *this;
}

// An id of 0 means there is nothing to remove, so a second call does nothing. If the client is
// already gone, the lock fails and only the local fields are cleared.
void Subscription::Reset() {
  if (id_ == 0) return;
  if (auto d = dispatcher_.lock()) d->Remove(id_);
  id_ = 0;
  dispatcher_.reset();
}

// ---- I/O thread -----------------------------------------------------------------------

struct Client::Io {
  asio::io_context ioc{1};
  // Without this guard run() would return as soon as no work is pending, for example when
  // autoConnect is false, and later posts would never be run.
  asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(ioc);
  // Set once run() has returned. The destructor can wait on it with a time limit, which joining a
  // std::thread does not offer.
  std::promise<void> finished;
  std::thread thread;
};

// ---- Core: all members below are touched on the strand only, except the atomics -------

class Client::Core : public std::enable_shared_from_this<Core> {
 public:
  Core(ClientDef def, asio::io_context& ioc, std::weak_ptr<Dispatcher> dispatcher)
      : strand_(asio::make_strand(ioc)), def_(std::move(def)), dispatcher_(std::move(dispatcher)),
        reconnect_(strand_), handshake_(strand_), deadLink_(strand_), ackTimer_(strand_) {
    address_ = ParseAddress(def_.url, def_.path, def_.query);
    if (address_ && address_->tls) {
      // With the older protocols switched off below, TLS 1.2 is the lowest version left. The
      // context is made once and serves all later attempts.
      tls_ = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_client);
      tls_->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                        asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                        asio::ssl::context::no_tlsv1_1);
      boost::system::error_code ec;
      tls_->set_default_verify_paths(ec);
      if (!def_.caFile.empty()) tls_->load_verify_file(def_.caFile, ec);
      tls_->set_verify_mode(asio::ssl::verify_peer);
    }
  }

  // The way in from other threads: fn is posted, never run inline, and the captured pointer keeps
  // the core alive until it has run. The lambda is mutable so that fn can move its captures out.
  template <class Fn>
  void Run(Fn fn) {
    asio::post(strand_, [self = shared_from_this(), fn = std::move(fn)]() mutable { fn(*self); });
  }

  // During the wait for a reconnect there is no link, so this starts an attempt at once.
  // StartAttempt raises gen_, which turns the pending timer's handler into a no-op.
  void Connect() {
    if (shutdown_) return;
    want_ = true;
    if (link_) return;
    StartAttempt();
  }

  void Close(const char* reason) {
    want_ = false;
    // Read before EndSession, which clears connected_. Closing a client that was not connected
    // gives no Close notice.
    const bool wasConnected = connected_;
    EndSession(/*graceful=*/true);
    FailAcks("closed");
    SetState(State::Closed);
    if (wasConnected) PostStatus(Status::Close, reason);
  }

  void Shutdown() {
    // Set first, so that a Connect posted later finds the flag and does not open a new link while
    // the I/O thread is winding down.
    shutdown_ = true;
    Close("io client disconnect");
    ackTimer_.cancel();
  }

  // Repeats the checks of EmitArgs, because the session may have ended or changed its limit
  // between that call and this task. From here the failure reaches only the ack handler, as the
  // caller already holds Queued.
  void Send(std::string frame, std::optional<std::uint64_t> ackId, AckHandler ack) {
    if (!connected_ || !link_) return FailAck(std::move(ack), "not connected");
    if (static_cast<std::int64_t>(frame.size()) > open_.maxPayload) return FailAck(std::move(ack), "too large");
    // The handler is registered before the frame leaves, so that the reply finds it.
    if (ackId && ack) {
      acks_[*ackId] = PendingAck{Clock::now() + def_.ackExpiry, std::move(ack)};
      ArmAckTimer();
    }
    link_->Send(std::move(frame));
  }

  std::atomic<State> state{State::Disconnected};
  std::atomic<std::int64_t> maxPayload{0};
  std::atomic<std::uint64_t> nextAckId{0};

 private:
  struct PendingAck {
    Clock::time_point deadline;
    AckHandler handler;
  };

  void SetState(State s) { state.store(s); }

  // Each attempt gets its own number. The callbacks below carry it and do nothing once gen_ has
  // moved on, so a late event from an old link cannot touch the new session.
  void StartAttempt() {
    const std::uint64_t gen = ++gen_;
    SetState(State::Connecting);
    if (!address_) {
      // A bad address will not get better by waiting: report it and stay closed.
      want_ = false;
      SetState(State::Closed);
      PostStatus(Status::Error, "invalid address: " + def_.url);
      return;
    }
    opened_ = false;
    connected_ = false;
    assembling_.reset();
    link_ = detail::MakeLink(strand_, tls_.get(), def_.maxIncoming, def_.connectTimeout);
    // The core owns the link, so the link's callbacks hold only a weak pointer; a strong one could
    // let the two keep each other alive.
    std::weak_ptr<Core> weak = shared_from_this();
    detail::LinkCallbacks cb;
    cb.onReady = [] {};
    cb.onFrame = [weak, gen](bool binary, std::string data) {
      if (auto self = weak.lock(); self && self->gen_ == gen) self->OnFrame(binary, std::move(data));
    };
    cb.onDown = [weak, gen](std::string reason) {
      if (auto self = weak.lock(); self && self->gen_ == gen) self->Lose(std::move(reason), true);
    };
    // One deadline covers everything up to the server's CONNECT answer, because connected_ is set
    // only then. A link that is up but stays silent is given up as well.
    handshake_.expires_after(def_.connectTimeout);
    handshake_.async_wait([self = shared_from_this(), gen](boost::system::error_code ec) {
      if (!ec && self->gen_ == gen && !self->connected_) self->Lose("connect timeout", true);
    });
    link_->Start(*address_, std::move(cb));
  }

  // Ends the current session, if any, without any notice. Stale callbacks see a new gen.
  void EndSession(bool graceful) {
    // Cancelling a timer does not recall a handler that is already queued with success, so the new
    // number is what makes such a handler return without acting.
    ++gen_;
    handshake_.cancel();
    deadLink_.cancel();
    reconnect_.cancel();
    assembling_.reset();
    parts_.clear();
    if (link_) {
      if (graceful) {
        // "41" is a Socket.IO DISCONNECT inside an Engine.IO message frame. It is sent only if the
        // server had accepted the CONNECT.
        if (connected_) link_->Send("41");
        link_->Shutdown();
      } else {
        link_->Abort();
      }
      link_.reset();
    }
    opened_ = false;
    connected_ = false;
  }

  // A lost session: tell the app, then retry after the fixed delay unless told not to.
  void Lose(std::string reason, bool reconnect, std::optional<Status> notice = std::nullopt) {
    const bool wasConnected = connected_;
    EndSession(/*graceful=*/false);
    FailAcks("disconnected");
    PostStatus(notice.value_or(wasConnected ? Status::Close : Status::Error), reason);
    if (!reconnect || !want_ || shutdown_) {
      want_ = false;
      SetState(State::Closed);
      return;
    }
    SetState(State::Disconnected);
    // Taken after EndSession has raised gen_, so any later attempt or close makes this retry
    // stale.
    const std::uint64_t gen = gen_;
    reconnect_.expires_after(def_.reconnectDelay);
    reconnect_.async_wait([self = shared_from_this(), gen](boost::system::error_code ec) {
      if (!ec && self->gen_ == gen && self->want_ && !self->link_) self->StartAttempt();
    });
  }

  void ArmDeadLink() {
    // Restarted only by the open packet and by pings: other traffic must not hide a dead link.
    const std::uint64_t gen = gen_;
    // With 25000 and 60000 ms the link counts as dead 85 seconds after the last ping. Setting a
    // new expiry cancels the earlier wait, whose handler then sees an error code and returns.
    deadLink_.expires_after(Millis(open_.pingIntervalMs + open_.pingTimeoutMs));
    deadLink_.async_wait([self = shared_from_this(), gen](boost::system::error_code ec) {
      if (!ec && self->gen_ == gen) self->Lose("ping timeout", true);
    });
  }

  // The first text frame has to be the open packet, which sets the limits and triggers our
  // CONNECT. After that, pings are answered here and messages go on to OnPacket, by way of
  // OnBinary if they announce attachments.
  void OnFrame(bool binary, std::string data) {
    if (binary) return OnBinary(std::move(data));
    if (assembling_) return Lose("parse error", true);  // text while attachments are due
    auto frame = ParseEngineFrame(data);
    if (!frame) return Lose("parse error", true);
    if (!opened_) {
      if (frame->type != EngineType::Open) return Lose("parse error", true);
      OpenInfo fallback;
      fallback.pingIntervalMs = def_.pingInterval.count();
      fallback.pingTimeoutMs = def_.pingTimeout.count();
      fallback.maxPayload = 1000000;
      auto info = ParseOpen(frame->data, fallback);
      if (!info) return Lose("parse error", true);
      open_ = *info;
      opened_ = true;
      // Published for EmitArgs, which checks the frame size on the caller's thread and may not
      // read open_.
      maxPayload.store(open_.maxPayload);
      ArmDeadLink();
      link_->Send(EncodeConnect(def_.auth));
      return;
    }
    switch (frame->type) {
      case EngineType::Open:
        return Lose("parse error", true);
      case EngineType::Close:
        return Lose("transport close", true);
      case EngineType::Ping:
        // The pong carries back whatever data came with the ping.
        link_->Send("3" + std::string(frame->data));
        ArmDeadLink();
        return;
      case EngineType::Pong:
      case EngineType::Upgrade:
      case EngineType::Noop:
        return;
      case EngineType::Message:
        break;
    }
    auto packet = ParsePacket(frame->data);
    if (!packet) return Lose("parse error", true);
    if (packet->nsp != "/") return;  // we only ever join the main namespace
    if (packet->attachments > 0) {
      assembling_ = std::move(*packet);
      parts_.clear();
      return;
    }
    OnPacket(std::move(*packet));
  }

  // Gathers attachments until the announced number is there: with two announced, the first call
  // only stores its bytes and the second fills the placeholders and delivers. A binary frame that
  // was not announced ends the session.
  void OnBinary(std::string data) {
    if (!opened_ || !assembling_) return Lose("parse error", true);
    parts_.emplace_back(data.begin(), data.end());
    if (static_cast<int>(parts_.size()) < assembling_->attachments) return;
    // Both members are emptied before the packet is handled, so the next text frame is not taken
    // for one that interrupts an assembly.
    Packet packet = std::move(*assembling_);
    assembling_.reset();
    auto parts = std::move(parts_);
    parts_.clear();
    if (!FillPlaceholders(packet.data, std::move(parts))) return Lose("parse error", true);
    OnPacket(std::move(packet));
  }

  void OnPacket(Packet packet) {
    switch (packet.type) {
      case PacketType::Connect: {
        // A repeated CONNECT answer is ignored, so Open is reported once per session.
        if (connected_) return;
        auto sid = packet.hasData ? packet.data.find("sid") : packet.data.end();
        if (!packet.hasData || sid == packet.data.end() || !sid->is_string()) {
          return Lose("connect answer without sid", true);
        }
        connected_ = true;
        handshake_.cancel();
        SetState(State::Connected);
        PostStatus(Status::Open, sid->get<std::string>());
        return;
      }
      case PacketType::ConnectError: {
        // The text comes from a plain string or from the "message" field of an object; for
        // anything else this default stands.
        std::string message = "connect error";
        if (packet.data.is_string()) message = packet.data.get<std::string>();
        auto m = packet.data.is_object() ? packet.data.find("message") : packet.data.end();
        if (packet.data.is_object() && m != packet.data.end() && m->is_string()) message = m->get<std::string>();
        return Lose(message, false, Status::Error);
      }
      case PacketType::Disconnect:
        return Lose("io server disconnect", false, Status::Close);
      case PacketType::Event:
      case PacketType::BinaryEvent: {
        if (!connected_) return;
        // The name is the first element and is removed, so handlers see only the arguments:
        // ["chat","hi",3] is delivered as "chat" with ["hi",3].
        std::string name = packet.data[0].get<std::string>();
        packet.data.erase(packet.data.begin());
        PostEvent(std::move(name), std::move(packet.data));
        return;
      }
      case PacketType::Ack:
      case PacketType::BinaryAck: {
        auto it = acks_.find(*packet.ackId);
        // An unknown id is ignored, such as one that has already expired. As the entry is erased
        // before the reply is posted, a duplicate reply ends here too.
        if (it == acks_.end()) return;
        AckReply reply;
        reply.ok = true;
        reply.args = std::move(packet.data);
        auto handler = std::move(it->second.handler);
        acks_.erase(it);
        PostAck(std::move(handler), std::move(reply));
        return;
      }
    }
  }

  void ArmAckTimer() {
    if (acks_.empty()) return;
    Clock::time_point earliest = Clock::time_point::max();
    for (const auto& [id, p] : acks_) earliest = std::min(earliest, p.deadline);
    // A wait that ends no later than the earliest deadline is left alone. With acks due at 1800 s
    // and 1810 s, the timer stays at 1800 s, and ExpireAcks then arms it for 1810 s.
    if (ackArmed_ && earliest >= ackDeadline_) return;
    ackArmed_ = true;
    ackDeadline_ = earliest;
    ackTimer_.expires_at(earliest);
    ackTimer_.async_wait([self = shared_from_this()](boost::system::error_code ec) {
      if (ec) return;
      self->ackArmed_ = false;
      self->ExpireAcks();
    });
  }

  void ExpireAcks() {
    const auto now = Clock::now();
    for (auto it = acks_.begin(); it != acks_.end();) {
      if (it->second.deadline <= now) {
        FailAck(std::move(it->second.handler), "expired");
        it = acks_.erase(it);
      } else {
        ++it;
      }
    }
    ArmAckTimer();
  }

  // Ack ids belong to one session: after it ends no reply can come, so fail them now.
  void FailAcks(const char* reason) {
    for (auto& [id, p] : acks_) FailAck(std::move(p.handler), reason);
    acks_.clear();
    ackTimer_.cancel();
    ackArmed_ = false;
  }

  void FailAck(AckHandler handler, const char* reason) {
    if (!handler) return;
    AckReply reply;
    reply.error = reason;
    PostAck(std::move(handler), std::move(reply));
  }

  void PostAck(AckHandler handler, AckReply reply) {
    // The main queue may be drained after the client has been destroyed. The client holds the
    // dispatcher, so a failed lock means it is gone, and the handler is dropped instead of called.
    def_.mainQueue->Post([d = dispatcher_, h = std::move(handler), r = std::move(reply)] {
      if (d.lock()) h(r);
    });
  }

  void PostStatus(Status kind, std::string text) {
    def_.mainQueue->Post([d = dispatcher_, kind, t = std::move(text)] {
      if (auto dispatcher = d.lock()) dispatcher->DeliverStatus(kind, t);
    });
  }

  void PostEvent(std::string name, Json args) {
    def_.mainQueue->Post([d = dispatcher_, n = std::move(name), a = std::move(args)] {
      if (auto dispatcher = d.lock()) dispatcher->DeliverEvent(n, a);
    });
  }

  // Declared before the timers because they are constructed from it, and members are initialised
  // in declaration order.
  detail::Strand strand_;
  ClientDef def_;
  std::weak_ptr<Dispatcher> dispatcher_;
  std::optional<Address> address_;
  std::unique_ptr<asio::ssl::context> tls_;
  // Declared after tls_, whose raw pointer MakeLink receives, so the core lets go of the link
  // before the context.
  std::shared_ptr<detail::Link> link_;
  std::uint64_t gen_ = 0;
  bool want_ = false;
  bool shutdown_ = false;
  bool opened_ = false;     // Engine.IO open packet seen
  bool connected_ = false;  // Socket.IO CONNECT answered
  OpenInfo open_;
  std::optional<Packet> assembling_;
  std::vector<std::vector<std::uint8_t>> parts_;
  asio::steady_timer reconnect_;
  asio::steady_timer handshake_;
  asio::steady_timer deadLink_;
  asio::steady_timer ackTimer_;
  bool ackArmed_ = false;
  Clock::time_point ackDeadline_{};
  std::map<std::uint64_t, PendingAck> acks_;
};

// ---- Client ---------------------------------------------------------------------------

Client::Client(ClientDef def)
    : queue_(def.mainQueue), io_(std::make_unique<Io>()), dispatcher_(std::make_shared<Dispatcher>()) {
  assert(queue_ && "ClientDef.mainQueue is required");
  // Read before def is moved into the core on the next line.
  const bool autoConnect = def.autoConnect;
  core_ = std::make_shared<Core>(std::move(def), io_->ioc, dispatcher_);
  // The thread uses a raw pointer to Io, which stays valid because the destructor joins before io_
  // is released.
  io_->thread = std::thread([io = io_.get()] {
    io->ioc.run();
    io->finished.set_value();
  });
  if (autoConnect) Connect();
}

Client::~Client() {
  auto finished = io_->finished.get_future();
  // Posted before the work guard is dropped; the other way round, an idle run() could return
  // without ever running the shutdown.
  core_->Run([](Core& c) { c.Shutdown(); });
  io_->work.reset();
  // A polite close frame gets a moment; a peer that does not answer does not hold us up.
  if (finished.wait_for(std::chrono::seconds(2)) != std::future_status::ready) io_->ioc.stop();
  io_->thread.join();
  core_.reset();
}

void Client::Connect() {
  core_->Run([](Core& c) { c.Connect(); });
}

void Client::Close() {
  core_->Run([](Core& c) { c.Close("io client disconnect"); });
}

// The argument is wrapped as a single element, so passing the array [1,2] sends one argument that
// is an array. Use EmitArgs to send two.
EmitResult Client::Emit(std::string_view event, const Json& arg, AckHandler ack) {
  Json args = Json::array();
  args.push_back(arg);
  return EmitArgs(event, args, std::move(ack));
}

// Checks and encodes on the calling thread, then hands the frame to the strand. An invalid event
// is reported as such even while disconnected, and Queued does not promise that the frame is sent.
EmitResult Client::EmitArgs(std::string_view event, const Json& args, AckHandler ack) {
  EmitResult result = EmitResult::Queued;
  std::optional<std::uint64_t> ackId;
  std::string frame;
  if (event.empty() || IsReservedEvent(event) || !args.is_array()) {
    result = EmitResult::Invalid;
  } else if (core_->state.load() != State::Connected) {
    result = EmitResult::NotConnected;
  } else {
    // The counter is not reset between sessions, so ids do not repeat after a reconnect. A frame
    // then found too large leaves a gap.
    if (ack) ackId = core_->nextAckId.fetch_add(1);
    frame = EncodeEvent(event, args, ackId);
    if (static_cast<std::int64_t>(frame.size()) > core_->maxPayload.load()) result = EmitResult::TooLarge;
  }
  if (result != EmitResult::Queued) {
    FailLater(std::move(ack), result == EmitResult::TooLarge ? "too large"
                              : result == EmitResult::Invalid ? "invalid event"
                                                              : "not connected");
    return result;
  }
  core_->Run([frame = std::move(frame), ackId, ack = std::move(ack)](Core& c) mutable {
    c.Send(std::move(frame), ackId, std::move(ack));
  });
  return result;
}

// Even an immediate failure goes through the main queue, so the ack handler does not run inside
// Emit and callers may hold their own locks or half-updated state.
void Client::FailLater(AckHandler ack, std::string error) {
  if (!ack) return;
  queue_->Post([d = std::weak_ptr<Dispatcher>(dispatcher_), ack = std::move(ack), error = std::move(error)] {
    if (!d.lock()) return;
    AckReply reply;
    reply.error = error;
    ack(reply);
  });
}

// The returned Subscription is what keeps the handler registered; discarding it removes the
// handler at once.
Subscription Client::On(std::string event, EventHandler fn) {
  return Subscription(dispatcher_, dispatcher_->Add(std::move(event), std::move(fn), {}, false));
}

Subscription Client::OnStatus(Status kind, StatusHandler fn) {
  return Subscription(dispatcher_, dispatcher_->Add(kind, std::move(fn), {}, false));
}

// No Subscription is returned, so the owner's token alone decides how long the handler lasts.
void Client::On(std::string event, const Lifetime& owner, EventHandler fn) {
  dispatcher_->Add(std::move(event), std::move(fn), owner.Token(), true);
}

void Client::OnStatus(Status kind, const Lifetime& owner, StatusHandler fn) {
  dispatcher_->Add(kind, std::move(fn), owner.Token(), true);
}

State Client::state() const { return core_->state.load(); }

std::int64_t Client::maxPayload() const { return core_->maxPayload.load(); }

}  // namespace engine::socketio
