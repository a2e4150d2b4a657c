// One peer's session: Engine.IO handshake and heartbeat, Socket.IO packets, room protocol, limits.
#include "Connection.h"

#include <algorithm>

#include <boost/asio/post.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/buffers_to_string.hpp>

#include "contract/Realtime.h"
#include "realtime/RelayScan.h"

namespace realtime {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace rt = contract::rt;
using wire::Json;

namespace {

// Carries one client from WebSocket accept to close. Start leads to OnAccept, which sends the open
// packet and begins a read loop; OnRead passes text through OnText to OnSocketIo, and from there
// to the plain relay shortcut or to OnEvent, whose handlers call the Hub. Frames from other
// connections enter through Deliver, which posts to the same executor, so the fields here need no
// lock. state_ moves from Handshake through AwaitConnect and Connected to Closing, and a failure
// may jump straight to Closing. Fail, Disconnect and Abort run Teardown first, which gives back
// seats and bindings, and then close the socket.
constexpr std::size_t kMaxIdLength = 128;
constexpr std::size_t kMaxFieldLength = 2048;
constexpr auto kHandshakeTimeout = std::chrono::seconds(10);

Json Ok() { return Json{{"ok", true}}; }
Json Refused(std::string_view why) { return Json{{"ok", false}, {"error", std::string(why)}}; }

// A non-empty, bounded text member.
std::optional<std::string> IdMember(const Json& payload, const char* key) {
  auto it = payload.find(key);
  if (it == payload.end() || !it->is_string()) return std::nullopt;
  const auto& text = it->get_ref<const std::string&>();
  // The length is in bytes: 1 to 128 pass, while an empty or longer id gives the same nullopt as
  // an absent key.
  if (text.empty() || text.size() > kMaxIdLength) return std::nullopt;
  return text;
}

// The event argument as an object, taken out of the packet; some clients send it as JSON text.
Json TakePayload(Json& args) {
  if (args.size() < 2) return Json::object();
  Json& arg = args[1];
  if (arg.is_object()) return std::move(arg);
  if (arg.is_string()) {
    const auto& text = arg.get_ref<const std::string&>();
    // Depth is checked on the raw text before a tree is built from it. With exceptions turned off,
    // bad JSON yields a discarded value, which is no object, so it ends as the empty object below.
    if (wire::DepthWithin(text, wire::kMaxPeerJsonDepth)) {
      Json parsed = Json::parse(text, nullptr, false);
      if (parsed.is_object()) return parsed;
    }
  }
  return Json::object();
}

// A name the service sends itself; clients take the name with its surrounding quotes removed.
bool IsServiceEvent(std::string_view ev) {
  while (!ev.empty() && ev.front() == '"') ev.remove_prefix(1);
  while (!ev.empty() && ev.back() == '"') ev.remove_suffix(1);
  return std::find(rt::kServiceEvents.begin(), rt::kServiceEvents.end(), ev) != rt::kServiceEvents.end();
}

}  // namespace

// The timers take the stream's executor, so their handlers never overlap with reads. ws_ must
// therefore stay declared before them in the class. hold_ is just stored: what it points to lives
// at least as long as the connection.
Connection::Connection(std::shared_ptr<Hub> hub, net::ip::tcp::socket&& socket, std::shared_ptr<const void> hold)
    : hub_(std::move(hub)),
      hold_(std::move(hold)),
      ws_(std::move(socket)),
      pingTimer_(ws_.get_executor()),
      connectTimer_(ws_.get_executor()) {}

Connection::~Connection() = default;

// Dispatch moves the work onto the connection's executor, whatever thread calls. A shared_ptr must
// already own the object, or shared_from_this throws. The options go in before async_accept, so
// the handshake already runs under its timeout.
void Connection::Start(Request request) {
  net::dispatch(ws_.get_executor(), [self = shared_from_this(), request = std::move(request)]() mutable {
    self->request_ = std::move(request);
    websocket::stream_base::timeout timeouts{};
    timeouts.handshake_timeout = kHandshakeTimeout;  // also bounds our closing handshake
    // Beast's own idle check stays off because ArmPing and OnPingTimer detect a silent peer at the
    // Engine.IO level.
    timeouts.idle_timeout = websocket::stream_base::none();
    timeouts.keep_alive_pings = false;
    self->ws_.set_option(timeouts);
    // A longer message ends the read with message_too_big, which OnRead logs before closing.
    self->ws_.read_message_max(self->hub_->config().maxPayload);
    self->ws_.auto_fragment(false);
    self->ws_.async_accept(self->request_, beast::bind_front_handler(&Connection::OnAccept, self));
  });
}

// It must post, not send in place: the Hub calls this while holding its seat lock, and a full
// queue makes Enqueue abort, which leads through Teardown to Hub::Leave and that same lock.
// Posting also keeps frames in the order they were delivered.
void Connection::Deliver(Frame frame) {
  net::post(ws_.get_executor(), [self = shared_from_this(), frame = std::move(frame)]() mutable {
    self->Send(std::move(frame));
  });
}

void Connection::Close() {
  net::post(ws_.get_executor(), [self = shared_from_this()] {
    // Before the handshake is answered there is no WebSocket session to close with a close frame,
    // so the socket is simply dropped.
    if (self->state_ == State::Handshake) {
      self->Abort("server closing");
    } else {
      self->Disconnect("server closing");
    }
  });
}

void Connection::OnAccept(beast::error_code ec) {
  request_ = {};
  if (ec) {
    Abort("handshake failed");
    return;
  }
  // Close may have run while a successful accept was already queued. Without this check the
  // aborted session would return to AwaitConnect.
  if (state_ == State::Closing) return;
  state_ = State::AwaitConnect;
  const Config& cfg = hub_->config();
  Send(wire::EncodeOpen(Hub::RandomId(15), cfg.pingInterval.count(), cfg.pingTimeout.count(), cfg.maxPayload));
  ArmPing(cfg.pingInterval);
  connectTimer_.expires_after(cfg.connectTimeout);
  connectTimer_.async_wait([self = shared_from_this()](beast::error_code wait) {
    // Cancelling cannot recall a handler that is already queued with success, so the state is
    // checked again: a connect that came first has moved it on.
    if (!wait && self->state_ == State::AwaitConnect) self->Fail("no connect in time");
  });
  // The bucket starts full. At least one token is kept as capacity, since WithinRate needs a whole
  // token for a message and a burst below 1 would block the peer for good.
  tokens_ = std::max(1.0, cfg.messageBurst);
  tokensAt_ = std::chrono::steady_clock::now();
  ReadNext();
}

void Connection::ReadNext() {
  ws_.async_read(buffer_, beast::bind_front_handler(&Connection::OnRead, shared_from_this()));
}

void Connection::OnRead(beast::error_code ec, std::size_t bytes) {
  // A read error ends the loop: no new read is started, so the reference held by the read handler
  // is released.
  if (ec) {
    if (ec == websocket::error::message_too_big) hub_->Log("frame over the size limit");
    Teardown();
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
    return;
  }
  // While closing, messages are still read but thrown away, which lets the stream reach the peer's
  // close frame.
  if (state_ != State::Closing) {
    if (!WithinRate()) {
      Disconnect("message rate over the limit");
    } else {
      try {
        if (ws_.got_binary()) {
          OnBinary(bytes);
        } else {
          const auto data = buffer_.data();
          OnText(std::string_view(static_cast<const char*>(data.data()), data.size()));
        }
      } catch (const std::exception& e) {
        // Our own fault, not the peer's; the others must not pay for it.
        Fail(std::string("internal error: ") + e.what());
      }
    }
  }
  // OnText works on a view into buffer_, so the bytes may be dropped only after it returns. Left
  // in place, they would stand in front of the next message.
  buffer_.consume(buffer_.size());
  ReadNext();  // keeps reading until the socket is gone, also while closing
}

// Token bucket over all messages, text and binary; a rate of zero or less turns it off. With
// messageBurst 20 and messagesPerSecond 10, an emptied bucket holds 5 tokens after half a second,
// so five messages pass at once and the sixth returns false, on which OnRead disconnects.
bool Connection::WithinRate() {
  const Config& cfg = hub_->config();
  if (cfg.messagesPerSecond <= 0) return true;
  const auto now = std::chrono::steady_clock::now();
  const double elapsed = std::chrono::duration<double>(now - tokensAt_).count();
  tokensAt_ = now;
  tokens_ = std::min(std::max(1.0, cfg.messageBurst), tokens_ + elapsed * cfg.messagesPerSecond);
  if (tokens_ < 1.0) return false;
  tokens_ -= 1.0;
  return true;
}

void Connection::OnText(std::string_view frame) {
  // Attachments must follow their packet directly. Text in between means the stream is out of
  // step, and the count in attachmentsLeft_ could no longer be trusted.
  if (pendingBinary_) {
    Fail("text frame inside a binary packet");
    return;
  }
  const auto eio = wire::ParseEngineFrame(frame);
  if (!eio) {
    Fail("parse error");
    return;
  }
  switch (eio->type) {
    case wire::EngineType::Pong:
      // A pong without an outstanding ping is ignored, so it cannot push the next ping back. The
      // awaited one replaces the running timeout with a full interval.
      if (awaitingPong_) {
        awaitingPong_ = false;
        ArmPing(hub_->config().pingInterval);
      }
      return;
    case wire::EngineType::Message:
      OnSocketIo(eio->data);
      return;
    case wire::EngineType::Noop:
      return;
    case wire::EngineType::Close:
      Teardown();
      StartClose(websocket::close_code::normal);
      return;
    case wire::EngineType::Ping:
      Fail("invalid heartbeat direction");
      return;
    case wire::EngineType::Open:
    case wire::EngineType::Upgrade:
      Fail("unexpected packet");
      return;
  }
}

void Connection::OnBinary(std::size_t bytes) {
  if (!pendingBinary_) {
    Fail("binary frame outside a packet");
    return;
  }
  // The limit covers the sum of a packet's attachments, not just each one: with maxPayload 1000,
  // frames of 600 and 500 bytes fail at the second, at 1100.
  attachmentBytes_ += bytes;
  if (attachmentBytes_ > hub_->config().maxPayload) {
    Fail("attachments over the size limit");
    return;
  }
  // The packet is answered after its last attachment. It is moved out and pendingBinary_ reset, so
  // that text frames are accepted again.
  if (--attachmentsLeft_ > 0) return;
  wire::Packet packet = std::move(*pendingBinary_);
  pendingBinary_.reset();
  RefuseBinary(packet);
}

void Connection::RefuseBinary(const wire::Packet& packet) {
  // Our protocol is all text; the attachments were read only so the stream stays in step.
  hub_->Log("binary packet refused");
  if (packet.type == wire::PacketType::BinaryEvent && packet.ackId) {
    Send(wire::EncodeAck(*packet.ackId, Refused("binary data not accepted")));
  }
}

void Connection::OnSocketIo(std::string_view text) {
  // Relays are nearly all the traffic; a plain one skips the tree.
  if (state_ == State::Connected && OnPlainRelay(text)) return;
  // Everything before the connect arrives here, and later whatever OnPlainRelay declined. It sent
  // nothing in that case, so parsing the whole text again cannot relay twice.
  auto packet = wire::ParsePacket(text, wire::kFromClient);
  if (!packet) {
    Fail("parse error");
    return;
  }
  if (state_ == State::AwaitConnect) {
    if (packet->type != wire::PacketType::Connect) {
      Fail("first packet is not a connect");
      return;
    }
    // The peer stays in AwaitConnect with the timer running, so it may still connect to "/" in the
    // time that is left.
    if (packet->nsp != "/") {
      Send(wire::EncodeConnectError(packet->nsp, "Invalid namespace"));
      return;
    }
    connectTimer_.cancel();
    state_ = State::Connected;
    Send(wire::EncodeConnected(Hub::RandomId(15)));
    return;
  }
  switch (packet->type) {
    case wire::PacketType::Connect:
      if (packet->nsp != "/") Send(wire::EncodeConnectError(packet->nsp, "Invalid namespace"));
      return;  // a repeated connect to "/" changes nothing
    case wire::PacketType::Disconnect:
      if (packet->nsp == "/") {
        Teardown();
        StartClose(websocket::close_code::normal);
      }
      return;
    case wire::PacketType::Event:
      if (packet->nsp == "/") OnEvent(std::move(*packet));
      return;
    case wire::PacketType::Ack:
      return;  // we never ask for acknowledgements
    case wire::PacketType::ConnectError:
      Fail("unexpected packet");
      return;
    case wire::PacketType::BinaryEvent:
    case wire::PacketType::BinaryAck:
      // With no attachments no binary frame would come to complete the packet, and a pending one
      // would make the next text frame fail. It is answered at once.
      if (packet->attachments == 0) {
        RefuseBinary(*packet);
        return;
      }
      attachmentsLeft_ = packet->attachments;
      attachmentBytes_ = 0;
      pendingBinary_ = std::move(*packet);
      return;
  }
}

void Connection::OnEvent(wire::Packet packet) {
  const Json& nameValue = packet.data.front();
  Json reply;
  bool relayed = false;
  if (!nameValue.is_string()) {
    reply = Refused("unknown event");
  } else {
    const auto& name = nameValue.get_ref<const std::string&>();
    // TakePayload moves out element 1 at most, so name, a reference into element 0, stays valid
    // for the comparisons below.
    const Json payload = TakePayload(packet.data);
    if (name == rt::kSendToRoom) {
      relayed = true;
      reply = OnSendToRoom(payload);
    } else if (name == rt::kJoin) {
      reply = OnJoin(payload);
    } else if (name == rt::kLeave) {
      reply = OnLeave(payload);
    } else if (name == rt::kGameStart) {
      reply = OnGameStart(payload);
    } else if (name == rt::kAssociateUserId) {
      reply = OnAssociate(payload);
    } else {
      reply = Refused("unknown event");
    }
  }
  // Posted like room messages, so a join's own list reaches the peer before its answer.
  if (packet.ackId && state_ == State::Connected) {
    // A handler may have disconnected the peer, for instance after too many refused tokens. The
    // state is Closing then and no answer is sent.
    Deliver(std::make_shared<const std::string>(wire::EncodeAck(*packet.ackId, reply)));
  } else if (relayed && !reply.value("ok", false) && state_ == State::Connected) {
    // Our clients send relays without an acknowledgement id; they still learn of the refusal.
    Deliver(Hub::MakeRes(rt::kError, Json{{"event", rt::kSendToRoom}, {"error", reply.value("error", "")}}));
  }
}

// Failures add up over the whole session and a good token does not reset them: with
// maxTokenFailures 3, the third refusal disconnects. That runs Teardown, which clears rooms_ and
// boundUser_, so callers must return at once on false and hold no iterator into rooms_ across this
// call.
bool Connection::TokenAccepted(const std::string& userId, const Json& payload) {
  auto it = payload.find(rt::kToken);
  const bool accepted = it != payload.end() && it->is_string() && !it->get_ref<const std::string&>().empty() &&
                        hub_->CheckToken(userId, it->get_ref<const std::string&>());
  if (accepted) return true;
  hub_->Log("token refused for user " + userId);
  if (++tokenFailures_ >= hub_->config().maxTokenFailures) Disconnect("too many refused tokens");
  return false;
}

Json Connection::OnAssociate(const Json& payload) {
  auto userId = IdMember(payload, rt::kUserId);
  if (!userId) return Refused("bad request");
  if (!TokenAccepted(*userId, payload)) return Refused("bad token");
  // One connection is bound to one user at a time. A repeat for the same user leaves the binding
  // alone; a different user replaces it.
  if (boundUser_ != *userId) {
    if (!boundUser_.empty()) hub_->Unbind(this, boundUser_);
    hub_->Bind(shared_from_this(), *userId);
    boundUser_ = *userId;
  }
  return Ok();
}

Json Connection::OnJoin(const Json& payload) {
  const Config& cfg = hub_->config();
  auto userId = IdMember(payload, rt::kUserId);
  auto lobbyId = IdMember(payload, rt::kLobbyId);
  auto maxp = payload.find(rt::kMaxp);
  if (!userId || !lobbyId || maxp == payload.end() || !maxp->is_number_integer()) return Refused("bad request");
  const auto size = maxp->get<std::int64_t>();
  // This bounds what the peer asked for. The Hub may still replace the size with the one its
  // roomSize hook gives for the lobby.
  if (size < 1 || size > cfg.maxRoomSize) return Refused("bad request");

  JoinRequest request{*lobbyId, *userId, static_cast<int>(size), Json::object()};
  Json& user = request.user;
  user[rt::kUserId] = *userId;
  for (const char* key : {rt::kName, rt::kLobbyId, rt::kBalance, rt::kAvtar, rt::kPPicture}) {
    auto it = payload.find(key);
    if (it == payload.end()) continue;
    // Objects, arrays and strings over 2048 bytes are refused because these fields are stored with
    // the seat and sent to the room in each user list.
    if (it->is_structured() || (it->is_string() && it->get_ref<const std::string&>().size() > kMaxFieldLength)) {
      return Refused("bad request");
    }
    user[key] = *it;  // as the player sent it; never the token
  }
  user[rt::kMaxp] = request.maxp;

  // Checked after the shape of the request, so a malformed join does not count as a refused token.
  if (!TokenAccepted(*userId, payload)) return Refused("bad token");

  for (const auto& [name, member] : rooms_) {
    // Joining a lobby again with the same user takes no second seat: the current list is sent
    // again and the same room name returned. This comes before the draining and room limits, so a
    // repeat still works when new joins are refused.
    if (member.userId == *userId && member.room->lobbyId == *lobbyId) {
      hub_->ResendJoin(shared_from_this(), member.room);
      return Json{{"ok", true}, {"room", name}};
    }
  }
  if (hub_->draining()) return Refused("server draining");
  if (static_cast<int>(rooms_.size()) >= cfg.roomsPerConnection) {
    Disconnect("too many rooms");
    return Refused("too many rooms");
  }
  JoinRefusal why = JoinRefusal::kNone;
  auto room = hub_->Join(shared_from_this(), std::move(request), cfg.roomsPerPlayer, &why);
  if (!room) {
    // The player hit no limit when the rooms shared by the nodes are out of reach: it is ours.
    if (why == JoinRefusal::kRoomsUnreachable) return Refused("service unavailable");
    hub_->Log("join refused: player " + *userId + " holds too many seats");
    return Refused("too many rooms");
  }
  // The byte allowance starts full. The Hub has already posted the join list to this peer by now,
  // and OnEvent posts the answer after it.
  rooms_[room->name] = Membership{room, *userId, static_cast<double>(cfg.relayBytesBurst), std::chrono::steady_clock::now()};
  return Json{{"ok", true}, {"room", room->name}};
}

Json Connection::OnGameStart(const Json& payload) {
  auto room = IdMember(payload, rt::kRoom);
  auto it = room ? rooms_.find(*room) : rooms_.end();
  if (it == rooms_.end() || !hub_->GameStart(this, it->second.room)) return Refused("not in room");
  return Ok();
}

Json Connection::OnLeave(const Json& payload) {
  auto given = payload.find(rt::kRoom);
  // A missing, null or empty room means all rooms. Another non-string value, such as a number, is
  // answered with "not in room".
  const bool all = given == payload.end() || given->is_null() || (given->is_string() && given->get_ref<const std::string&>().empty());
  if (all) {
    // An empty room name comes from a client that has already forgotten its room.
    for (auto& [name, member] : rooms_) hub_->Leave(this, member.room, rt::kLeave);
    rooms_.clear();
    return Ok();
  }
  auto it = given->is_string() ? rooms_.find(given->get_ref<const std::string&>()) : rooms_.end();
  if (it == rooms_.end()) return Refused("not in room");
  hub_->Leave(this, it->second.room, rt::kLeave);
  rooms_.erase(it);
  return Ok();
}

// Both relay paths meet here and differ in how they build the frame. The callables put work off:
// makeFrame runs once the room and event name are accepted, and body runs if the room has a hosted
// listener, which spares a plain relay from being parsed otherwise.
template <class MakeFrame, class Body>
const char* Connection::Relay(std::string_view roomName, std::string_view ev, MakeFrame&& makeFrame, Body&& body) {
  auto it = rooms_.find(roomName);
  if (it == rooms_.end()) return "not in room";
  if (IsServiceEvent(ev)) {
    hub_->Log("relay under a service event name refused: " + std::string(ev));
    return "event name reserved";
  }
  const Frame frame = makeFrame();
  if (frame->size() > hub_->config().maxRelayBytes) {
    hub_->Log("relay over the size limit refused");
    return "message too large";
  }
  if (!RelayWithinRate(it->second, frame->size())) {
    if (!it->second.refusing) hub_->Log("relays refused: room byte rate over the limit");
    // Set at the first refusal and cleared by the next relay that passes, so a long run of
    // refusals logs once.
    it->second.refusing = true;
    return "room byte rate over the limit";
  }
  it->second.refusing = false;
  // The target list is a snapshot, so no seat lock is taken here. RefreshTargetsLocked puts every
  // local seat in it, the sender's too, so the sender gets its own relay back. All targets share
  // one frame.
  for (const auto& member : *it->second.room->RelayTargets()) {
    if (auto c = member.lock()) c->Deliver(frame);
  }
  hub_->RelayToNodes(*it->second.room, frame);
  if (auto ear = it->second.room->Hosted()) (*ear)(std::string(ev), body());
  return nullptr;
}

Json Connection::OnSendToRoom(const Json& payload) {
  auto room = IdMember(payload, rt::kRoom);
  auto ev = IdMember(payload, rt::kEv);
  if (!room || !ev) return Refused("bad request");
  auto data = payload.find(rt::kData);
  const Json none;
  // Absent data is relayed as null, as on the plain path.
  const Json& body = data == payload.end() ? none : *data;
  if (const char* why = Relay(*room, *ev, [&] { return Hub::MakeRes(*ev, body); }, [&]() -> const Json& { return body; })) {
    return Refused(why);
  }
  return Ok();
}

bool Connection::OnPlainRelay(std::string_view text) {
  const auto parts = ScanSendToRoom(text);
  // The same bounds as IdMember. False sends the packet through the full parser, which then gives
  // the usual refusal.
  if (!parts || parts->room.empty() || parts->room.size() > kMaxIdLength || parts->ev.empty() ||
      parts->ev.size() > kMaxIdLength)
    return false;
  const char* why = Relay(
      parts->room, parts->ev,
      [&] {
        // Plain strings need no escaping: the frame is the data's own bytes inside our envelope.
        std::string out;
        out.reserve(24 + parts->ev.size() + parts->data.size());
        // For ev move and data {"x":1} the result is 42["res",{"ev":"move","data":{"x":1}}], the
        // same envelope as Hub::MakeRes builds.
        out += "42[\"res\",{\"ev\":\"";
        out += parts->ev;
        out += "\",\"data\":";
        out += parts->data.empty() ? std::string_view("null") : parts->data;
        out += "}]";
        return std::make_shared<const std::string>(std::move(out));
      },
      [&] { return parts->data.empty() ? Json() : Json::parse(parts->data); });
  // A refusal is still handled, so the method returns true; false would have the packet parsed and
  // refused a second time.
  if (why) Deliver(Hub::MakeRes(rt::kError, Json{{"event", rt::kSendToRoom}, {"error", why}}));
  return true;
}

// Token bucket in bytes, one per room membership; a rate of 0 turns it off. With 1000 bytes per
// second and 500 left, a quarter of a second brings 750: a 900-byte frame is refused and costs
// nothing, and a 600-byte one right after passes and leaves 150. A frame larger than
// relayBytesBurst can never pass.
bool Connection::RelayWithinRate(Membership& member, std::size_t bytes) {
  const Config& cfg = hub_->config();
  if (cfg.relayBytesPerSecond == 0) return true;
  const auto now = std::chrono::steady_clock::now();
  const double elapsed = std::chrono::duration<double>(now - member.relayBytesAt).count();
  member.relayBytesAt = now;
  member.relayBytes = std::min(static_cast<double>(cfg.relayBytesBurst),
                               member.relayBytes + elapsed * static_cast<double>(cfg.relayBytesPerSecond));
  if (member.relayBytes < static_cast<double>(bytes)) return false;
  member.relayBytes -= static_cast<double>(bytes);
  return true;
}

void Connection::ArmPing(std::chrono::milliseconds after) {
  // Each arming makes earlier waits stale. A handler already queued when a pong rearms the timer
  // carries the old number, and OnPingTimer drops it instead of taking it for a timeout.
  const auto generation = ++pingGeneration_;
  pingTimer_.expires_after(after);
  pingTimer_.async_wait([self = shared_from_this(), generation](beast::error_code ec) {
    if (!ec) self->OnPingTimer(generation);
  });
}

void Connection::OnPingTimer(std::uint64_t generation) {
  if (generation != pingGeneration_ || state_ == State::Closing) return;
  // One timer serves two purposes: with no ping outstanding it is time to send one, otherwise the
  // pong is overdue. A silent peer is thus dropped after pingInterval plus pingTimeout.
  if (awaitingPong_) {
    Abort("ping timeout");
    return;
  }
  awaitingPong_ = true;
  Send(std::string(1, static_cast<char>(wire::EngineType::Ping)));
  ArmPing(hub_->config().pingTimeout);
}

void Connection::Send(std::string text) { Send(std::make_shared<const std::string>(std::move(text))); }

void Connection::Send(Frame frame) {
  // Nothing of ours may go before the handshake's answer.
  if (state_ == State::Closing || state_ == State::Handshake) return;
  Enqueue(std::move(frame));
}

// Nothing may follow our close frame, hence the first check. A peer that reads too slowly is
// dropped once the unsent bytes plus this frame exceed maxQueuedBytes, which bounds the memory it
// can hold. The call can therefore end in Teardown.
void Connection::Enqueue(Frame frame) {
  if (closeStarted_) return;
  auto& out = ws_.next_layer();
  if (out.Unsent() + frame->size() > hub_->config().maxQueuedBytes) {
    Abort("reader too slow");
    return;
  }
  out.AppendText(*frame);
}

void Connection::Teardown() {
  if (tornDown_) return;
  tornDown_ = true;
  // Set before the Hub calls, so frames already posted to this peer are discarded by Send when
  // their turn comes.
  state_ = State::Closing;
  pingTimer_.cancel();
  connectTimer_.cancel();
  pendingBinary_.reset();
  for (auto& [name, member] : rooms_) hub_->Leave(this, member.room, rt::kDisconnect);
  rooms_.clear();
  if (!boundUser_.empty()) hub_->Unbind(this, boundUser_);
  boundUser_.clear();
  hub_->Forget(this);
}

void Connection::Fail(std::string_view reason) {
  hub_->Log(std::string("closing peer: ") + std::string(reason));
  Teardown();
  StartClose(websocket::close_code::protocol_error);
}

void Connection::Disconnect(std::string_view reason) {
  if (closeStarted_ || disconnecting_) return;
  hub_->Log(std::string("disconnecting peer: ") + std::string(reason));
  // Read before Teardown, which sets Closing. The farewell then goes through Enqueue, because Send
  // drops everything in that state. A peer that never connected gets the close frame alone.
  const bool connected = state_ == State::Connected;
  Teardown();
  if (connected) Enqueue(std::make_shared<const std::string>("41"));
  disconnecting_ = true;
  StartClose(websocket::close_code::policy_error);  // its close frame goes after what is queued
}

void Connection::Abort(std::string_view reason) {
  hub_->Log(std::string("dropping peer: ") + std::string(reason));
  Teardown();
  // Marks the close as begun, so a later StartClose does nothing and Enqueue writes nothing to the
  // closed socket.
  closeStarted_ = true;
  beast::error_code ignored;
  beast::get_lowest_layer(ws_).socket().close(ignored);
}

// The first caller's close code wins. The handler holds the connection until the closing handshake
// ends or times out, then closes the socket, which also ends the read loop.
void Connection::StartClose(websocket::close_code code) {
  if (closeStarted_) return;
  closeStarted_ = true;
  ws_.async_close(code, [self = shared_from_this()](beast::error_code) {
    beast::error_code ignored;
    beast::get_lowest_layer(self->ws_).socket().close(ignored);
  });
}

}  // namespace realtime
