// Rooms, seats, bindings and the live set, shared by every connection.
#include "Hub.h"

#include <algorithm>
#include <cmath>

#include <sodium.h>

#include "Connection.h"
#include "contract/Realtime.h"

namespace realtime {

namespace rt = contract::rt;
using wire::Json;

// Seats players in rooms, keeps the user bindings and the set of live connections, and hands
// frames to the connections concerned. Join finds or creates a room, GameStart closes it to
// newcomers and Leave empties it; each changes seats under seatMutex_ and then tells the members.
// After a seat change RefreshTargetsLocked publishes new target lists, which relays read through a
// Room's own short lock without touching seatMutex_. Methods ending in Locked expect the caller to
// hold seatMutex_. Hooks run under a shared hold of hooksMutex_, taken after seatMutex_ where both
// are needed. With a cluster, Join and Leave hand over to their shared counterparts.
std::shared_ptr<const Room::Members> Room::RelayTargets() const {
  std::lock_guard lock(mu_);
  return members_;
}

// The list is replaced whole and never edited after publishing, so a relay that already holds the
// old pointer can finish its loop over it.
void Room::SetRelayTargets(std::shared_ptr<const Members> members) {
  std::lock_guard lock(mu_);
  members_ = std::move(members);
}

std::shared_ptr<const Room::Nodes> Room::OtherNodes() const {
  std::lock_guard lock(mu_);
  return nodes_;
}

void Room::SetOtherNodes(std::shared_ptr<const Nodes> nodes) {
  std::lock_guard lock(mu_);
  nodes_ = std::move(nodes);
}

// Null while the room has no hosted listener. The caller's shared_ptr keeps the listener callable
// even if SetHosted clears it meanwhile.
std::shared_ptr<const HostedEar> Room::Hosted() const {
  std::lock_guard lock(mu_);
  return hosted_;
}

void Room::SetHosted(std::shared_ptr<const HostedEar> ear) {
  std::lock_guard lock(mu_);
  hosted_ = std::move(ear);
}

Hub::Hub(Config config, Hooks hooks, std::shared_ptr<Cluster> cluster)
    : config_(std::move(config)), hooks_(std::move(hooks)), cluster_(std::move(cluster)) {
  // sodium_init returns 1 when the library is already running, so just a negative result is a
  // failure. RandomHex and RandomId depend on it.
  if (sodium_init() < 0) throw std::runtime_error("libsodium failed to start");
}

// Takes hooksMutex_ itself, so a caller that holds it must let go first.
void Hub::Log(std::string_view line) const {
  std::shared_lock hooks(hooksMutex_);
  if (!detached_ && hooks_.log) hooks_.log(line);
}

// A detached hub, a missing hook and a hook that throws all count as a refusal.
bool Hub::CheckToken(const std::string& userId, const std::string& token) const {
  std::shared_lock hooks(hooksMutex_);
  if (detached_ || !hooks_.checkToken) return false;
  try {
    return hooks_.checkToken(userId, token);
  } catch (const std::exception& e) {
    // Log locks the same mutex, and locking a shared_mutex twice from one thread is undefined. The
    // other hook callers below unlock for the same reason.
    hooks.unlock();
    Log(std::string("checkToken failed: ") + e.what());
    return false;
  }
}

// The exclusive lock waits for hooks that are running, and calls that check detached_ afterwards
// skip theirs. Calling this from inside a hook would wait for itself.
void Hub::DetachHooks() {
  std::unique_lock hooks(hooksMutex_);
  detached_ = true;
}

// live_ holds weak references, so registering does not keep a connection alive.
bool Hub::Register(const std::shared_ptr<Connection>& conn) {
  std::lock_guard lock(liveMutex_);
  if (shuttingDown_) return false;
  live_.emplace(conn.get(), conn);
  return true;
}

void Hub::Forget(const Connection* conn) {
  std::lock_guard lock(liveMutex_);
  live_.erase(conn);
}

std::size_t Hub::Count() const {
  std::lock_guard lock(liveMutex_);
  return live_.size();
}

void Hub::Shutdown() {
  std::vector<std::shared_ptr<Connection>> open;
  {
    std::lock_guard lock(liveMutex_);
    // Set under the lock Register takes: a connection is either already in live_ and gets closed
    // below, or is turned away.
    shuttingDown_ = true;
    for (auto& [ptr, weak] : live_) {
      if (auto c = weak.lock()) open.push_back(std::move(c));
    }
  }
  for (auto& c : open) c->Close();
}

void Hub::Bind(const std::shared_ptr<Connection>& conn, const std::string& userId) {
  std::lock_guard lock(bindMutex_);
  bound_.emplace(userId, conn);
}

void Hub::Unbind(const Connection* conn, const std::string& userId) {
  std::lock_guard lock(bindMutex_);
  auto [first, last] = bound_.equal_range(userId);
  for (auto it = first; it != last;) {
    auto c = it->second.lock();
    // Entries whose connection is already gone are swept out along the way.
    if (!c || c.get() == conn) {
      it = bound_.erase(it);
    } else {
      ++it;
    }
  }
}

// Strong references are collected under the lock and used after it is released. The result counts
// connections on this node alone, so 0 does not mean that no other node reached the user.
std::size_t Hub::Notify(const std::string& userId, const Frame& frame) {
  std::vector<std::shared_ptr<Connection>> targets;
  {
    std::lock_guard lock(bindMutex_);
    auto [first, last] = bound_.equal_range(userId);
    for (auto it = first; it != last; ++it) {
      if (auto c = it->second.lock()) targets.push_back(std::move(c));
    }
  }
  for (auto& c : targets) c->Deliver(frame);
  // The player's phone may be connected to another node.
  if (cluster_) cluster_->SendAll("notify\n" + cluster_->NodeId() + "\n" + userId + "\n" + *frame);
  return targets.size();
}

// The override wins over the hook and negative values become 0. Join takes 0 as a room without a
// waiting period.
int Hub::WaitSecondsFor(const std::string& lobbyId) const {
  if (config_.waitSecondsOverride) return std::max(0, *config_.waitSecondsOverride);
  std::shared_lock hooks(hooksMutex_);
  if (detached_ || !hooks_.waitingSeconds) return 0;
  try {
    return std::max(0, hooks_.waitingSeconds(lobbyId));
  } catch (const std::exception& e) {
    hooks.unlock();
    Log(std::string("waitingSeconds failed: ") + e.what());
    return 0;
  }
}

int Hub::RoomSizeFor(const std::string& lobbyId, int asked) const {
  std::shared_lock hooks(hooksMutex_);
  if (detached_ || !hooks_.roomSize) return asked;
  try {
    const int size = hooks_.roomSize(lobbyId);
    // A positive answer is capped at maxRoomSize; zero or less means the hook has no opinion and
    // the asked size stands.
    return size > 0 ? std::min(size, config_.maxRoomSize) : asked;
  } catch (const std::exception& e) {
    hooks.unlock();
    Log(std::string("roomSize failed: ") + e.what());
    return asked;
  }
}

Json Hub::UsersLocked(const Room& room) const {
  using namespace std::chrono;
  const auto left = room.startsAt - steady_clock::now();
  // Rounded up, so 2.1 seconds left shows as 3 and 0 appears once the time has come. The value
  // goes into a copy of each user, not into the seat.
  const auto seconds = left.count() > 0 ? static_cast<std::int64_t>(std::ceil(duration<double>(left).count())) : 0;
  Json users = Json::array();
  for (const Seat& seat : room.seats) {
    Json user = seat.user;
    user[rt::kWaitingTime] = seconds;
    users.push_back(std::move(user));
  }
  return users;
}

// Leave calls this after erasing the seat, so the list names those who stay.
Json Hub::DepartureDataLocked(const Room& room, const std::string& userId) const {
  Json data = Json::object();
  data[rt::kRoom] = room.name;
  data[rt::kUserId] = userId;
  data[rt::kUsers] = UsersLocked(room);
  return data;
}

Json Hub::JoinDataLocked(const Room& room) const {
  Json data = Json::object();
  data[rt::kRoomName] = room.name;
  data[rt::kUsers] = UsersLocked(room);
  return data;
}

// Must follow each change of room.seats, or relays go to the old members. A seat with an empty
// node is local; the others are reduced to distinct node names, so two seats on one node cost one
// message.
void Hub::RefreshTargetsLocked(Room& room) const {
  auto members = std::make_shared<Room::Members>();
  auto nodes = std::make_shared<Room::Nodes>();
  members->reserve(room.seats.size());
  for (const Seat& seat : room.seats) {
    if (seat.node.empty()) {
      members->push_back(seat.ref);
    } else if (std::find(nodes->begin(), nodes->end(), seat.node) == nodes->end()) {
      nodes->push_back(seat.node);
    }
  }
  room.SetRelayTargets(std::move(members));
  room.SetOtherNodes(std::move(nodes));
}

// Runs under the seat lock, so the hook sees joins and leaves in the order the seats changed. The
// time left is in milliseconds and never negative.
void Hub::ReportJoinLocked(const Room& room, const std::string& userId) const {
  std::shared_lock hooks(hooksMutex_);
  if (detached_ || !hooks_.onJoin) return;
  try {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(room.startsAt - std::chrono::steady_clock::now());
    hooks_.onJoin(room.name, room.lobbyId, userId, room.maxp, std::max<std::int64_t>(0, left.count()));
  } catch (const std::exception& e) {
    hooks.unlock();
    Log(std::string("onJoin failed: ") + e.what());
  }
}

void Hub::ReportLeaveLocked(const Room& room, const std::string& userId) const {
  std::shared_lock hooks(hooksMutex_);
  if (detached_ || !hooks_.onLeave) return;
  try {
    hooks_.onLeave(room.name, userId);
  } catch (const std::exception& e) {
    hooks.unlock();
    Log(std::string("onLeave failed: ") + e.what());
  }
}

// Closing stops new joins; seated players stay. Erasing drops the reference held in open_, so the
// caller needs its own. A room no longer listed there is just marked.
void Hub::CloseLocked(Room& room) {
  room.closed = true;
  auto it = open_.find({room.lobbyId, room.maxp});
  if (it == open_.end()) return;
  auto& rooms = it->second;
  rooms.erase(std::remove_if(rooms.begin(), rooms.end(), [&](const auto& r) { return r.get() == &room; }),
              rooms.end());
  if (rooms.empty()) open_.erase(it);
}

// Takes the first open room of the same lobby and size in which neither this connection nor this
// user sits, or creates one. Null means refusal, with the reason in why.
std::shared_ptr<Room> Hub::Join(const std::shared_ptr<Connection>& conn, JoinRequest request, int maxSeatsOfPlayer,
                               JoinRefusal* why) {
  JoinRefusal ignored = JoinRefusal::kNone;
  if (!why) why = &ignored;
  *why = JoinRefusal::kNone;
  // A room's size is its tournament's: a join asking for one seat must not get a room to itself.
  request.maxp = RoomSizeFor(request.lobbyId, request.maxp);
  request.user[rt::kMaxp] = request.maxp;
  if (cluster_) return JoinShared(conn, std::move(request), maxSeatsOfPlayer, why);
  std::lock_guard lock(seatMutex_);
  // A reference into the map, so the increment below counts the new seat. Leave takes it back and
  // erases the entry at zero.
  int& held = seatsOfPlayer_[request.userId];
  if (maxSeatsOfPlayer > 0 && held >= maxSeatsOfPlayer) {
    *why = JoinRefusal::kSeatLimit;
    return nullptr;
  }
  ++held;
  std::shared_ptr<Room> room;
  auto& candidates = open_[{request.lobbyId, request.maxp}];
  // A room whose wait ran out takes no newcomer: its match is about to begin, the newcomer
  // could no longer pay its fee and so could never win. It gets a room of its own instead.
  const auto now = std::chrono::steady_clock::now();
  for (const auto& r : candidates) {
    // A room with no waiting period has waits false and stays open until it is full, started or
    // empty.
    if (r->waits && r->startsAt <= now) r->closed = true;
  }
  candidates.erase(std::remove_if(candidates.begin(), candidates.end(), [](const auto& r) { return r->closed; }),
                   candidates.end());
  for (const auto& r : candidates) {
    // A player's second join must not fill a seat against himself, so it lands in another room.
    const bool taken = std::any_of(r->seats.begin(), r->seats.end(), [&](const Seat& s) {
      return s.conn == conn.get() || s.userId == request.userId;
    });
    if (!taken) {
      room = r;
      break;
    }
  }
  if (!room) {
    room = std::make_shared<Room>();
    room->name = "room_" + RandomHex(10);
    room->lobbyId = request.lobbyId;
    room->maxp = request.maxp;
    const int wait = WaitSecondsFor(request.lobbyId);
    room->waits = wait > 0;
    room->startsAt = std::chrono::steady_clock::now() + std::chrono::seconds(wait);
    candidates.push_back(room);
  }

  room->seats.push_back(Seat{conn.get(), conn, request.userId, std::move(request.user)});
  ++localSeats_;
  RefreshTargetsLocked(*room);
  // CloseLocked may erase the open_ entry that candidates refers to, so candidates must not be
  // used from here on. A room of size 1 closes with its first seat.
  if (static_cast<int>(room->seats.size()) >= room->maxp) CloseLocked(*room);

  ReportJoinLocked(*room, request.userId);
  const Frame frame = MakeRes(rt::kJoin, JoinDataLocked(*room));
  for (const Seat& seat : room->seats) {
    if (auto c = seat.ref.lock()) c->Deliver(frame);
  }
  return room;
}

// Any seated member can start the room, and a repeat sends the frame again without moving
// startedAt. False means this connection has no seat in it.
bool Hub::GameStart(const Connection* conn, const std::shared_ptr<Room>& room) {
  std::unique_lock lock(seatMutex_);
  auto seat = std::find_if(room->seats.begin(), room->seats.end(), [&](const Seat& s) { return s.conn == conn; });
  if (seat == room->seats.end()) return false;
  if (!room->closed) {
    CloseLocked(*room);
    if (cluster_) cluster_->Close(room->lobbyId, room->maxp, room->name);
  }
  if (!room->startedAt) room->startedAt = std::chrono::steady_clock::now();
  Json data = Json::object();
  data[rt::kRoom] = room->name;
  data[rt::kLobbyId] = room->lobbyId;
  data[rt::kUserId] = seat->userId;
  data[rt::kUsers] = UsersLocked(*room);
  const Frame frame = MakeRes(rt::kGameStart, data);
  for (const Seat& s : room->seats) {
    if (auto c = s.ref.lock()) c->Deliver(frame);
  }
  // Three header lines, the kind, the sending node and the room, stand before the frame.
  if (cluster_) SendToNodes(*room, "start\n" + cluster_->NodeId() + "\n" + room->name + "\n" + *frame);
  // With 3 of 4 seats taken the hook is offered the room with three user ids. hostAsked limits
  // this to one offer per room, shared with Leave.
  if (!room->hostAsked && static_cast<int>(room->seats.size()) < room->maxp) {
    room->hostAsked = true;
    ShortRoom offer{room->name, room->lobbyId, {}, room->maxp, false, *room->startedAt};
    for (const Seat& s : room->seats) offer.userIds.push_back(s.userId);
    // The offer is filled while the seats cannot change; then the lock is released, so the hook
    // does not run under it.
    lock.unlock();
    OfferShortRoom(room, std::move(offer));
  }
  return true;
}

void Hub::OfferShortRoom(const std::shared_ptr<Room>& room, ShortRoom offer) {
  // The voice holds the room weakly, so keeping it does not keep the room alive. It returns false
  // once the room is gone or has no targets here or on other nodes, which tells its user to stop.
  HostedVoice voice = [weak = std::weak_ptr<Room>(room), cluster = cluster_](const std::string& ev, const Json& data) {
    auto r = weak.lock();
    if (!r) return false;
    const auto targets = r->RelayTargets();
    const auto nodes = r->OtherNodes();
    if (targets->empty() && nodes->empty()) return false;
    const Frame frame = MakeRes(ev, data);
    for (const auto& member : *targets) {
      if (auto c = member.lock()) c->Deliver(frame);
    }
    if (cluster)
      for (const auto& node : *nodes) cluster->Send(node, "relay\n" + cluster->NodeId() + "\n" + r->name + "\n" + *frame);
    return true;
  };
  HostedEar ear;
  {
    std::shared_lock hooks(hooksMutex_);
    if (detached_ || !hooks_.onShortRoom) return;
    try {
      ear = hooks_.onShortRoom(offer, std::move(voice));
    } catch (const std::exception& e) {
      hooks.unlock();
      Log(std::string("onShortRoom failed: ") + e.what());
      return;
    }
  }
  // An empty ear means the hook declined: Hosted stays null and relays skip that step.
  if (ear) room->SetHosted(std::make_shared<const HostedEar>(std::move(ear)));
}

bool Hub::Leave(const Connection* conn, const std::shared_ptr<Room>& room, std::string_view ev) {
  if (cluster_) return LeaveShared(conn, room, ev);
  std::unique_lock lock(seatMutex_);
  auto seat = std::find_if(room->seats.begin(), room->seats.end(), [&](const Seat& s) { return s.conn == conn; });
  if (seat == room->seats.end()) return false;
  // Copied because erasing the seat invalidates the iterator.
  const std::string userId = seat->userId;
  room->seats.erase(seat);
  --localSeats_;
  if (auto held = seatsOfPlayer_.find(userId); held != seatsOfPlayer_.end() && --held->second <= 0) {
    seatsOfPlayer_.erase(held);
  }
  RefreshTargetsLocked(*room);
  ReportLeaveLocked(*room, userId);
  const Json data = DepartureDataLocked(*room, userId);
  // The hosted listener is told even when the last player goes, before it is released below. It is
  // called with the seat lock held.
  if (auto ear = room->Hosted()) (*ear)(std::string(ev), data);
  if (room->seats.empty()) {
    CloseLocked(*room);  // dropped: nobody can find it any more
    room->SetHosted(nullptr);
    return true;
  }
  const Frame frame = MakeRes(ev, data);
  for (const Seat& s : room->seats) {
    if (auto c = s.ref.lock()) c->Deliver(frame);
  }
  // Left alone in the waiting room of a started room: the computer opponent the client seats.
  const bool waiting = room->startedAt && std::chrono::steady_clock::now() - *room->startedAt < config_.shortRoomWindow;
  // Full two-seat rooms get no offer from GameStart, so the case comes up here: both start, one
  // leaves within shortRoomWindow, and the one who remains is offered. After the window, or once
  // asked, nothing happens.
  if (waiting && !room->hostAsked && room->seats.size() == 1 && room->maxp == 2) {
    room->hostAsked = true;
    ShortRoom offer{room->name, room->lobbyId, {room->seats.front().userId}, room->maxp, true, *room->startedAt};
    lock.unlock();
    OfferShortRoom(room, std::move(offer));
  }
  return true;
}

void Hub::ResendJoin(const std::shared_ptr<Connection>& conn, const std::shared_ptr<Room>& room) {
  // The lock keeps the seats still while the list is built; Deliver just posts.
  std::lock_guard lock(seatMutex_);
  conn->Deliver(MakeRes(rt::kJoin, JoinDataLocked(*room)));
}

Frame Hub::MakeRes(std::string_view ev, const Json& data) {
  // Built by hand so the relayed data is written once, without copying it into a tree.
  std::string out = "42[\"res\",{\"ev\":";
  // Dumping the name adds the quotes and escapes it. For ev join and data {} the frame is
  // 42["res",{"ev":"join","data":{}}].
  out += wire::Dump(Json(std::string(ev)));
  out += ",\"data\":";
  out += wire::Dump(data);
  out += "}]";
  return std::make_shared<const std::string>(std::move(out));
}

std::string Hub::RandomHex(std::size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  randombytes_buf(raw.data(), raw.size());
  // sodium_bin2hex writes a terminating zero, hence one extra character that is then removed: 10
  // bytes need 21 and give 20 digits.
  std::string out(bytes * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), raw.data(), raw.size());
  out.pop_back();
  return out;
}

std::string Hub::RandomId(std::size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  randombytes_buf(raw.data(), raw.size());
  std::string out(sodium_base64_ENCODED_LEN(bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
  sodium_bin2base64(out.data(), out.size(), raw.data(), raw.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  // The encoded length includes the terminator, so the string is cut at the first zero: 15 bytes
  // become 20 characters, without padding.
  out.resize(std::char_traits<char>::length(out.c_str()));
  return out;
}

}  // namespace realtime
