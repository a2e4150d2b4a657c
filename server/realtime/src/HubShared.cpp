// Rooms shared by several nodes: the seating lives in the cluster's store, each node keeps a
// copy of the rooms its connections sit in, and what one node's members send or do reaches
// the other nodes of the room through the cluster, in the order it was sent.
#include <algorithm>
#include <chrono>
#include <set>

#include "Connection.h"
#include "Hub.h"
#include "contract/Realtime.h"

namespace realtime {

namespace rt = contract::rt;
using wire::Json;

namespace {

// Wall clock rather than steady clock, because the value goes to the shared store and is compared
// across nodes; a steady_clock reading has meaning only on the machine that took it.
std::int64_t WallMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// "type\nfrom\nfield\n...": the first `fields` lines, then the rest whole (a frame may hold
// anything). False when there are fewer lines.
bool SplitMessage(const std::string& message, std::size_t fields, std::vector<std::string>* parts) {
  // With fields = 3, "relay\nn1\nroom_a\nPAYLOAD" gives "relay", "n1", "room_a" and then "PAYLOAD"
  // as a fourth part, with any newline inside the payload kept. Parts are appended, so callers
  // pass an empty vector, and after a false return it may hold the fields found so far.
  std::size_t pos = 0;
  for (std::size_t i = 0; i < fields; ++i) {
    const std::size_t nl = message.find('\n', pos);
    if (nl == std::string::npos) return false;
    parts->push_back(message.substr(pos, nl - pos));
    pos = nl + 1;
  }
  parts->push_back(message.substr(pos));
  return true;
}

// The event and data of a "res" frame, for the hosted player's ear.
std::optional<std::pair<std::string, Json>> ReadRes(const std::string& frame) {
  // The JSON begins after two leading characters, and substr(2) would throw on anything shorter.
  if (frame.size() < 2) return std::nullopt;
  // With exceptions turned off, bad JSON comes back as a discarded value, which the is_array test
  // then rejects.
  const Json packet = Json::parse(frame.substr(2), nullptr, false);
  if (!packet.is_array() || packet.size() != 2 || !packet[1].is_object()) return std::nullopt;
  const Json& body = packet[1];
  if (!body.contains("ev") || !body["ev"].is_string()) return std::nullopt;
  return std::make_pair(body["ev"].get<std::string>(), body.value("data", Json()));
}

}  // namespace

void Hub::SendToNodes(const Room& room, const std::string& message) const {
  for (const auto& node : *room.OtherNodes()) cluster_->Send(node, message);
}

void Hub::RelayToNodes(const Room& room, const Frame& frame) const {
  if (!cluster_) return;
  // Holding the snapshot in a local keeps the list alive while the loop runs, even if a seating
  // change replaces the room's list meanwhile.
  const auto nodes = room.OtherNodes();
  if (nodes->empty()) return;
  // The frame goes last because it may contain newlines. A receiving node delivers only to its own
  // members and passes nothing on, so this node has to send to each of the others itself.
  const std::string message = "relay\n" + cluster_->NodeId() + "\n" + room.name + "\n" + *frame;
  for (const auto& node : *nodes) cluster_->Send(node, message);
}

void Hub::ApplySeatingLocked(Room& room, const Cluster::Seating& seating, const std::shared_ptr<Connection>& joining) const {
  // Rebuilds the list in the shared seating's order instead of patching it. The caller holds the
  // seating lock. Seats missing from the shared seating disappear here, whichever node held them.
  std::vector<Seat> seats;
  for (const auto& entry : seating.seats) {
    if (entry.node != cluster_->NodeId()) {
      // A seat on another node has no connection here, so its ref stays empty and the delivery
      // loops pass over it.
      seats.push_back(Seat{nullptr, {}, entry.userId, entry.user, entry.node});
      continue;
    }
    auto mine = std::find_if(room.seats.begin(), room.seats.end(),
                             [&](const Seat& s) { return s.node.empty() && s.userId == entry.userId; });
    // A seat this node already knows is copied whole, which preserves its connection pointer and
    // ref; the shared entry carries neither.
    if (mine != room.seats.end()) {
      seats.push_back(*mine);
    } else if (joining) {
      // An entry for this node that the copy lacks can only be tied to the connection now joining.
      // When `joining` is null the entry is skipped, as there is no connection to attach.
      seats.push_back(Seat{joining.get(), joining, entry.userId, entry.user, {}});
    }
  }
  room.seats = std::move(seats);
  room.version = seating.version;
  // Only ever sets the flag: with maxp 2, a room that reached two seats stays closed here after
  // one of them empties.
  if (static_cast<int>(room.seats.size()) >= room.maxp) room.closed = true;
  // Comes after the seats are in place, since relays read the targets and node list without the
  // seating lock.
  RefreshTargetsLocked(room);
}

void Hub::AnnounceLocked(const Room& room, std::string_view ev, const Frame& frame, const std::vector<std::string>& also) const {
  Json seats = Json::array();
  // An empty node means "this one" only inside this process, so the real id is written out for the
  // receivers.
  for (const Seat& s : room.seats)
    seats.push_back(Json{{"u", s.userId}, {"n", s.node.empty() ? cluster_->NodeId() : s.node}, {"user", s.user}});
  const Json body{{"room", room.name}, {"lobby", room.lobbyId}, {"maxp", room.maxp}, {"v", room.version},
                  {"ev", std::string(ev)}, {"seats", std::move(seats)}, {"frame", *frame}};
  const std::string message = "seats\n" + cluster_->NodeId() + "\n" + body.dump();
  // The set merges the room's current nodes with `also`, so a node in both lists gets one message,
  // and a node that has just lost its last seat still hears of it.
  std::set<std::string> nodes(room.OtherNodes()->begin(), room.OtherNodes()->end());
  nodes.insert(also.begin(), also.end());
  nodes.erase(cluster_->NodeId());
  for (const auto& node : nodes) cluster_->Send(node, message);
}

std::shared_ptr<Room> Hub::JoinShared(const std::shared_ptr<Connection>& conn, JoinRequest request, int maxSeatsOfPlayer,
                                      JoinRefusal* why) {
  // Only a proposal: everything below uses the name in the store's answer, which may be a room
  // that already exists.
  const std::string fresh = "room_" + RandomHex(10);
  const int wait = WaitSecondsFor(request.lobbyId);
  // The nodes' clocks decide when a room's wait is over; a deployment keeps them in step.
  const std::int64_t nowMs = WallMs();
  // A wait of 20 seconds gives nowMs + 20000. The cast widens before multiplying, so a long wait
  // cannot overflow int.
  const std::int64_t startsAtMs = nowMs + static_cast<std::int64_t>(wait) * 1000;
  Cluster::SeatEntry entry{request.userId, cluster_->NodeId(), request.user};
  // Held across the store's step, so this node applies its seatings in the store's order.
  std::lock_guard lock(seatMutex_);
  const auto seating = cluster_->Seat(request.lobbyId, request.maxp, entry, fresh, startsAtMs, maxSeatsOfPlayer, nowMs);
  if (!seating) {
    Log("join refused: the shared room store is out of reach");
    *why = JoinRefusal::kRoomsUnreachable;
    return nullptr;
  }
  if (seating->room.empty()) {  // the player's seats over all nodes
    *why = JoinRefusal::kSeatLimit;
    return nullptr;
  }

  // Inserts a null entry when the room is new to this node; it is filled at once under the same
  // lock, so no other thread meets it empty.
  auto& room = known_[seating->room];
  if (!room) {
    room = std::make_shared<Room>();
    room->name = seating->room;
    room->lobbyId = seating->lobbyId;
    room->maxp = seating->maxp;
    // Turns the shared wall-clock start into this process's steady clock by way of the time left:
    // a start 12 seconds ahead becomes steady now + 12 seconds, also for a room opened earlier on
    // another node.
    room->startsAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(seating->startsAtMs - WallMs());
  }
  ApplySeatingLocked(*room, *seating, conn);
  // Counted only once the seat is certain; both refusals return above. LeaveShared takes it off
  // again.
  ++localSeats_;

  ReportJoinLocked(*room, request.userId);
  const Frame frame = MakeRes(rt::kJoin, JoinDataLocked(*room));
  for (const Seat& seat : room->seats) {
    if (auto c = seat.ref.lock()) c->Deliver(frame);
  }
  AnnounceLocked(*room, rt::kJoin, frame, {});
  return room;
}

bool Hub::LeaveShared(const Connection* conn, const std::shared_ptr<Room>& room, std::string_view ev) {
  std::unique_lock lock(seatMutex_);
  // Looked up by connection and not by player id, since one player may hold several seats.
  auto seat = std::find_if(room->seats.begin(), room->seats.end(), [&](const Seat& s) { return s.node.empty() && s.conn == conn; });
  if (seat == room->seats.end()) return false;
  // Copied out because erasing the seat below invalidates the iterator.
  const std::string userId = seat->userId;
  // Taken before the seating changes, so that nodes dropped from the new list are still told.
  const std::vector<std::string> before = *room->OtherNodes();
  --localSeats_;
  if (auto seating = cluster_->Unseat(room->name, userId, cluster_->NodeId())) {
    seat->conn = nullptr;  // this seat goes; the others are taken from the shared seating
    seat->ref.reset();
    // Erased before the shared seating is applied, so the lookup by player id in there cannot pick
    // up the leaver's seat again.
    room->seats.erase(seat);
    ApplySeatingLocked(*room, *seating, nullptr);
  } else {
    // Without an answer from the store, only this node's copy changes and its version stays as it
    // was.
    room->seats.erase(seat);
    RefreshTargetsLocked(*room);
  }
  ReportLeaveLocked(*room, userId);
  const Frame frame = MakeRes(ev, DepartureDataLocked(*room, userId));
  AnnounceLocked(*room, ev, frame, before);
  AfterDeparture(lock, room, userId, ev, frame);
  return true;
}

void Hub::AfterDeparture(std::unique_lock<std::mutex>& lock, const std::shared_ptr<Room>& room, const std::string& userId,
                         std::string_view ev, const Frame& frame) {
  const bool anyHere = std::any_of(room->seats.begin(), room->seats.end(), [](const Seat& s) { return s.node.empty(); });
  if (!anyHere) {
    // With no local seat left the copy is dropped, and later messages for this room are ignored
    // here. The caller's shared_ptr keeps the room alive for the steps below.
    known_.erase(room->name);
  } else {
    for (const Seat& s : room->seats) {
      if (auto c = s.ref.lock()) c->Deliver(frame);
    }
  }
  if (auto ear = room->Hosted()) {
    (*ear)(std::string(ev), DepartureDataLocked(*room, userId));
    if (room->seats.empty()) room->SetHosted(nullptr);
  }
  // Left alone in the waiting room of a started room, on this node: the computer opponent.
  const bool waiting = room->startedAt && std::chrono::steady_clock::now() - *room->startedAt < config_.shortRoomWindow;
  // Every condition must hold: within the window after the start, not offered before, and one seat
  // left in a two-player room, held by this node. The last one keeps two nodes from both making
  // the offer.
  if (waiting && !room->hostAsked && room->seats.size() == 1 && room->seats.front().node.empty() && room->maxp == 2) {
    // Set while the lock is still held, so another departure cannot offer the same room twice.
    room->hostAsked = true;
    ShortRoom offer{room->name, room->lobbyId, {room->seats.front().userId}, room->maxp, true, *room->startedAt};
    // OfferShortRoom runs with the seating lock released, so the offer is built beforehand, and
    // callers must not touch guarded state after this method returns.
    lock.unlock();
    OfferShortRoom(room, std::move(offer));
  }
}

void Hub::OnClusterMessage(const std::string& message) {
  std::vector<std::string> head;
  const std::size_t nl = message.find('\n');
  // Without a newline the whole text becomes the type, and SplitMessage then turns the message
  // down.
  const std::string type = message.substr(0, nl);
  if (type == "relay" || type == "start") {
    // Messages carrying this node's own id are dropped, as its members were served when the event
    // happened.
    if (!SplitMessage(message, 3, &head) || head[1] == cluster_->NodeId()) return;
    std::shared_ptr<Room> room;
    {
      std::lock_guard lock(seatMutex_);
      auto it = known_.find(head[2]);
      if (it == known_.end()) return;
      room = it->second;
      if (type == "start") {
        room->closed = true;
        // Only the first start counts, because AfterDeparture measures its window from it.
        if (!room->startedAt) room->startedAt = std::chrono::steady_clock::now();
      }
    }
    // The lock is already released: delivery works from the relay targets, not from the seats.
    const Frame frame = std::make_shared<const std::string>(std::move(head[3]));
    for (const auto& member : *room->RelayTargets()) {
      if (auto c = member.lock()) c->Deliver(frame);
    }
    if (auto ear = room->Hosted(); ear && type == "relay") {
      if (auto res = ReadRes(*frame)) (*ear)(res->first, res->second);
    }
  } else if (type == "notify") {
    if (!SplitMessage(message, 3, &head) || head[1] == cluster_->NodeId()) return;
    // Collected under the binding lock and delivered after it is released. One player may have
    // several bound connections, and each gets the notice.
    std::vector<std::shared_ptr<Connection>> targets;
    {
      std::lock_guard lock(bindMutex_);
      auto [first, last] = bound_.equal_range(head[2]);
      for (auto it = first; it != last; ++it) {
        if (auto c = it->second.lock()) targets.push_back(std::move(c));
      }
    }
    const Frame frame = std::make_shared<const std::string>(std::move(head[3]));
    for (auto& c : targets) c->Deliver(frame);
  } else if (type == "seats") {
    if (!SplitMessage(message, 2, &head) || head[1] == cluster_->NodeId()) return;
    const Json body = Json::parse(head[2], nullptr, false);
    if (!body.is_object() || !body.contains("seats") || !body["seats"].is_array()) return;
    Cluster::Seating seating;
    seating.room = body.value("room", std::string());
    seating.version = body.value("v", std::uint64_t{0});
    for (const auto& e : body["seats"])
      seating.seats.push_back(Cluster::SeatEntry{e.value("u", std::string()), e.value("n", std::string()), e.value("user", Json::object())});
    const std::string ev = body.value("ev", std::string());
    const Frame frame = std::make_shared<const std::string>(body.value("frame", std::string()));
    std::unique_lock lock(seatMutex_);
    auto it = known_.find(seating.room);
    if (it == known_.end()) return;  // no member here
    // A copy of the pointer, not a reference into the map: AfterDeparture may erase the map entry.
    const std::shared_ptr<Room> room = it->second;
    // With the copy at version 7, a message with 6 or 7 leaves the seats alone and one with 8
    // replaces them.
    const bool newer = seating.version > room->version;
    if (newer) ApplySeatingLocked(*room, seating, nullptr);
    if (ev == rt::kJoin) {
      // An older list than the one already shown would only confuse the phones.
      if (!newer) return;
      for (const Seat& s : room->seats) {
        if (auto c = s.ref.lock()) c->Deliver(frame);
      }
      return;
    }
    // A departure is passed on even when its seating is not newer, unlike a join, since members
    // still need to hear who left.
    const auto gone = ReadRes(*frame);
    const std::string userId = gone && gone->second.is_object() ? gone->second.value(rt::kUserId, std::string()) : std::string();
    AfterDeparture(lock, room, userId, ev, frame);
  }
}

void Hub::DropDeadNodes() {
  if (!cluster_) return;
  std::set<std::string> nodes;
  {
    // Node names are gathered first so that the cluster is asked once per node, with the seating
    // lock free.
    std::lock_guard lock(seatMutex_);
    for (const auto& [name, room] : known_)
      for (const Seat& s : room->seats)
        if (!s.node.empty()) nodes.insert(s.node);
  }
  std::set<std::string> dead;
  for (const auto& node : nodes)
    if (!cluster_->Alive(node)) dead.insert(node);
  if (dead.empty()) return;
  // Holds copies of rooms and seats, because AfterDeparture can erase from known_ and would break
  // a loop running over it.
  std::vector<std::pair<std::shared_ptr<Room>, Seat>> lost;
  {
    std::lock_guard lock(seatMutex_);
    for (const auto& [name, room] : known_)
      for (const Seat& s : room->seats)
        if (dead.count(s.node)) lost.emplace_back(room, s);
  }
  for (const auto& [room, seat] : lost) {
    Log("node " + seat.node + " is gone: its seat of " + seat.userId + " in " + room->name + " disconnects");
    // Locked afresh for each seat, since AfterDeparture may release the lock before it returns.
    std::unique_lock lock(seatMutex_);
    const std::vector<std::string> before = *room->OtherNodes();
    auto seating = cluster_->Unseat(room->name, seat.userId, seat.node);
    if (!seating) continue;  // another node got there first and tells us
    ApplySeatingLocked(*room, *seating, nullptr);
    // Its own node never recorded the departure: the money rules must see it.
    ReportLeaveLocked(*room, seat.userId);
    const Frame frame = MakeRes(rt::kDisconnect, DepartureDataLocked(*room, seat.userId));
    // Dead nodes are left out of the extra recipients, as nobody there would read the message.
    std::vector<std::string> others;
    for (const auto& n : before)
      if (!dead.count(n)) others.push_back(n);
    AnnounceLocked(*room, rt::kDisconnect, frame, others);
    AfterDeparture(lock, room, seat.userId, rt::kDisconnect, frame);
  }
}

}  // namespace realtime
