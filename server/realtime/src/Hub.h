// State shared by every connection: rooms and their seats, player bindings, the live set.
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "realtime/Cluster.h"
#include "realtime/RealtimeServer.h"

namespace realtime {

class Connection;

// One encoded frame, shared by everyone it goes to.
using Frame = std::shared_ptr<const std::string>;

struct Seat {
  const Connection* conn = nullptr;  // identity only
  std::weak_ptr<Connection> ref;
  std::string userId;
  wire::Json user;  // its entry of "users", "waitingTime" added when sent
  std::string node;  // another node holding the seat's connection; empty: this one
};

struct Room {
  std::string name;
  std::string lobbyId;
  int maxp = 2;
  std::chrono::steady_clock::time_point startsAt;
  bool waits = false;  // it had a wait (without one it seats newcomers until full or started)

  // Guarded by the hub's seating lock.
  std::vector<Seat> seats;
  bool closed = false;  // full or started: no newcomers
  std::optional<std::chrono::steady_clock::time_point> startedAt;  // the first "gameStart"
  bool hostAsked = false;  // the service was offered this room once
  std::uint64_t version = 0;  // of the shared seating this copy shows (several nodes)

  // The player the service hosts here, if any.
  std::shared_ptr<const HostedEar> Hosted() const;
  void SetHosted(std::shared_ptr<const HostedEar> ear);

  using Members = std::vector<std::weak_ptr<Connection>>;
  // Who a relay goes to; replaced whole on every seating change so relays need no seating lock.
  std::shared_ptr<const Members> RelayTargets() const;
  void SetRelayTargets(std::shared_ptr<const Members> members);
  // The other nodes holding members, replaced with the relay targets.
  using Nodes = std::vector<std::string>;
  std::shared_ptr<const Nodes> OtherNodes() const;
  void SetOtherNodes(std::shared_ptr<const Nodes> nodes);

 private:
  mutable std::mutex mu_;
  std::shared_ptr<const Members> members_ = std::make_shared<Members>();
  std::shared_ptr<const Nodes> nodes_ = std::make_shared<Nodes>();
  std::shared_ptr<const HostedEar> hosted_;
};

// Why a join got no seat.
enum class JoinRefusal { kNone, kSeatLimit, kRoomsUnreachable };

struct JoinRequest {
  std::string lobbyId;
  std::string userId;
  int maxp = 2;
  wire::Json user;  // "users" entry as built from the request
};

class Hub {
 public:
  // With a cluster, rooms are shared with the other nodes of the deployment.
  Hub(Config config, Hooks hooks, std::shared_ptr<Cluster> cluster = nullptr);

  const Config& config() const { return config_; }
  void Log(std::string_view line) const;
  // The token hook; false when there is none, it throws, or the hooks are detached.
  bool CheckToken(const std::string& userId, const std::string& token) const;
  // After this returns no hook runs again (the service behind them may be going away).
  void DetachHooks();

  // Live connections. Register fails once the hub is shutting down.
  bool Register(const std::shared_ptr<Connection>& conn);
  void Forget(const Connection* conn);
  std::size_t Count() const;
  void Shutdown();

  // Player bindings for notices.
  void Bind(const std::shared_ptr<Connection>& conn, const std::string& userId);
  void Unbind(const Connection* conn, const std::string& userId);
  std::size_t Notify(const std::string& userId, const Frame& frame);

  // Seats the connection in an open room of the lobby and size (a new one when none fits),
  // tells every member, and returns the room; nullptr with `why` set when the player id already
  // holds `maxSeatsOfPlayer` seats (0: no limit) or the shared rooms cannot be reached.
  std::shared_ptr<Room> Join(const std::shared_ptr<Connection>& conn, JoinRequest request, int maxSeatsOfPlayer = 0,
                             JoinRefusal* why = nullptr);
  // Closes the room to newcomers and sends its members "gameStart". False when not seated.
  bool GameStart(const Connection* conn, const std::shared_ptr<Room>& room);
  // Removes the connection's seat and tells the others under the name `ev`; an emptied room is dropped.
  bool Leave(const Connection* conn, const std::shared_ptr<Room>& room, std::string_view ev);
  // Sends the room's join list to one connection (a repeated join).
  void ResendJoin(const std::shared_ptr<Connection>& conn, const std::shared_ptr<Room>& room);

  // Draining: no new connections and no new seats; the seats held run out as matches end.
  void Drain() { draining_ = true; }
  bool draining() const { return draining_; }
  // Seats held by this node's connections.
  int LocalSeats() const { return localSeats_; }

  // Sends a relay's frame to the other nodes holding members of the room (several nodes).
  void RelayToNodes(const Room& room, const Frame& frame) const;
  // A message from another node (the cluster's thread, in order).
  void OnClusterMessage(const std::string& message);
  // Drops the seats of nodes that stopped their heartbeat, as their connections would have.
  void DropDeadNodes();

  static Frame MakeRes(std::string_view ev, const wire::Json& data);
  // Random text of 2*bytes hex digits.
  static std::string RandomHex(std::size_t bytes);
  // Random base64url text of 4/3*bytes characters.
  static std::string RandomId(std::size_t bytes);

 private:
  wire::Json UsersLocked(const Room& room) const;
  wire::Json JoinDataLocked(const Room& room) const;
  // "room", "userId" and the "users" still there, of a departure.
  wire::Json DepartureDataLocked(const Room& room, const std::string& userId) const;
  void RefreshTargetsLocked(Room& room) const;
  void CloseLocked(Room& room);
  // The service's onJoin and onLeave hooks, with the seating lock held (a failure is logged).
  void ReportJoinLocked(const Room& room, const std::string& userId) const;
  void ReportLeaveLocked(const Room& room, const std::string& userId) const;
  int WaitSecondsFor(const std::string& lobbyId) const;
  int RoomSizeFor(const std::string& lobbyId, int asked) const;
  // Offers a short room to the service (seating lock released) and seats what it hosts.
  void OfferShortRoom(const std::shared_ptr<Room>& room, ShortRoom shortRoom);

  // Several nodes (HubShared.cpp).
  std::shared_ptr<Room> JoinShared(const std::shared_ptr<Connection>& conn, JoinRequest request, int maxSeatsOfPlayer,
                                   JoinRefusal* why);
  bool LeaveShared(const Connection* conn, const std::shared_ptr<Room>& room, std::string_view ev);
  // Takes the shared seating into the room's copy; `joining` is the local connection just seated.
  void ApplySeatingLocked(Room& room, const Cluster::Seating& seating, const std::shared_ptr<Connection>& joining) const;
  // Tells the other nodes of the room (and those of `before`, the seating it had) what changed.
  void AnnounceLocked(const Room& room, std::string_view ev, const Frame& frame, const std::vector<std::string>& also) const;
  // A departure seen or announced: tell this node's members, the hosted player, and offer the
  // one left in the waiting room a computer opponent. Releases the lock.
  void AfterDeparture(std::unique_lock<std::mutex>& lock, const std::shared_ptr<Room>& room, const std::string& userId,
                      std::string_view ev, const Frame& frame);
  void SendToNodes(const Room& room, const std::string& message) const;

  const Config config_;
  const Hooks hooks_;
  mutable std::shared_mutex hooksMutex_;
  bool detached_ = false;  // guarded by hooksMutex_

  mutable std::mutex liveMutex_;
  std::unordered_map<const Connection*, std::weak_ptr<Connection>> live_;
  bool shuttingDown_ = false;

  std::mutex bindMutex_;
  std::unordered_multimap<std::string, std::weak_ptr<Connection>> bound_;

  std::mutex seatMutex_;
  std::map<std::pair<std::string, int>, std::vector<std::shared_ptr<Room>>> open_;
  std::unordered_map<std::string, int> seatsOfPlayer_;  // guarded by seatMutex_

  const std::shared_ptr<Cluster> cluster_;
  std::atomic<bool> draining_{false};
  std::atomic<int> localSeats_{0};
  // Shared rooms this node holds members of, by name (guarded by seatMutex_).
  std::unordered_map<std::string, std::shared_ptr<Room>> known_;
};

}  // namespace realtime
