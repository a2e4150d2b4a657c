// What one node of a deployment shares with the others: the seating of every room, messages
// to the nodes that hold a room's other members, and which nodes are alive.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "realtime/Wire.h"

namespace realtime {

class Cluster {
 public:
  struct SeatEntry {
    std::string userId;
    std::string node;  // the node holding the seat's connection
    wire::Json user;   // its entry of "users"
  };
  // A room as all nodes see it; `version` grows with every change of its seats.
  struct Seating {
    std::string room;
    std::string lobbyId;
    int maxp = 2;
    std::int64_t startsAtMs = 0;  // wall clock, milliseconds since the epoch
    std::uint64_t version = 0;
    std::vector<SeatEntry> seats;  // in order of arrival
  };

  virtual ~Cluster() = default;
  virtual const std::string& NodeId() const = 0;

  // Seats the player in the first open room of the lobby and size that it is not seated in
  // yet, over all nodes, or in a new room `newRoom` starting at `startsAtMs`; a room that
  // reaches `maxp` seats closes, and so does a room with a wait once its start has passed
  // `nowMs` (its match is about to begin: a newcomer could never pay in time). A new room has a
  // wait when `startsAtMs` is past `nowMs`. Seats of nodes that stopped answering are dropped on
  // the way. A Seating without a room name when the player id already holds `maxSeatsOfPlayer`
  // seats over all nodes (0: no limit); nullopt when the shared store cannot be reached.
  virtual std::optional<Seating> Seat(const std::string& lobbyId, int maxp, const SeatEntry& seat, const std::string& newRoom,
                                      std::int64_t startsAtMs, int maxSeatsOfPlayer, std::int64_t nowMs) = 0;
  // Removes the player's seat of that node; the room after it, or nullopt when there was no
  // such seat (another node removed it first, or the room is gone).
  virtual std::optional<Seating> Unseat(const std::string& room, const std::string& userId, const std::string& node) = 0;
  // No newcomers for the room from now on.
  virtual void Close(const std::string& lobbyId, int maxp, const std::string& room) = 0;

  // A message to one node, or to every other node; each node receives its messages in the
  // order they were sent.
  virtual void Send(const std::string& node, const std::string& message) = 0;
  virtual void SendAll(const std::string& message) = 0;
  // Where incoming messages go (one thread, in order); set before Start.
  virtual void OnMessage(std::function<void(const std::string& message)> receiver) = 0;
  // Called about once a second on the cluster's own thread (the hub looks for dead nodes).
  virtual void OnTick(std::function<void()> tick) = 0;
  // True while the node keeps its heartbeat.
  virtual bool Alive(const std::string& node) = 0;
  // True while this node reaches the shared rooms and hears the other nodes; a lost link is
  // taken up again by itself.
  virtual bool Up() const = 0;

  virtual void Start() = 0;
  // Stops receiving and the heartbeat (the node's seats are dropped by the others soon after).
  virtual void Stop() = 0;
};

// The cluster through a Redis server at host:port (hiredis); the node's id is random unless given.
// Throws std::runtime_error when Redis cannot be reached.
std::shared_ptr<Cluster> ConnectRedisCluster(const std::string& host, int port, std::string nodeId = {});

}  // namespace realtime
