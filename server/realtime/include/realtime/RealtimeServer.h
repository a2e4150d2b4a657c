// The real-time Socket.IO server: Engine.IO 4 over WebSocket at "/mgpio/", rooms per
// tournament, relay in send order, player notices. Sits behind the service's HTTP listener.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include "realtime/Wire.h"

namespace realtime {

// Limits and timings; the defaults are what the clients are built for.
struct Config {
  std::chrono::milliseconds pingInterval{25000};
  std::chrono::milliseconds pingTimeout{20000};
  // A connection that sends no CONNECT within this time is closed.
  std::chrono::milliseconds connectTimeout{45000};
  // Largest frame a peer may send (and the sum of one packet's binary attachments).
  std::size_t maxPayload = 1'000'000;
  // Frames per second a connection may send on average, with a burst allowance; 0 = no limit.
  double messagesPerSecond = 200;
  double messageBurst = 400;
  // Largest relayed message (the "res" frame a "sendToRoom" becomes); the games' largest, a
  // carrom board state, is under 2 KiB.
  std::size_t maxRelayBytes = 16 * 1024;
  // Rooms one connection may sit in at once, and seats one player id may hold at once over
  // all its connections (0: no limit).
  int roomsPerConnection = 4;
  int roomsPerPlayer = 4;
  // Relayed bytes one member may send into one room: a steady rate with a burst allowance
  // (0: no limit). Over it a relay is refused, not forwarded: the others' readers never fill.
  std::size_t relayBytesPerSecond = 64 * 1024;
  std::size_t relayBytesBurst = 256 * 1024;
  // Largest "maxp" a join may ask for.
  int maxRoomSize = 10;
  // Refused tokens after which the connection is dropped (guessing costs a reconnect each time).
  int maxTokenFailures = 5;
  // Output a slow reader may have waiting before it is dropped.
  std::size_t maxQueuedBytes = 8u << 20;
  // Sandbox: every new room counts down from this many seconds instead of the schedule.
  std::optional<int> waitSecondsOverride;
  // A room that loses a player this soon after its "gameStart" is still in its waiting room
  // (the client's start delay is 5 s, its match begins for the money 7 s after the wait): the one
  // left gets a computer opponent there.
  std::chrono::milliseconds shortRoomWindow{6000};
  // Threads of the server's own, each running the connections dealt to it (no lock or queue
  // shared between them, and a slow HTTP request never holds a relay); 0 runs the connections
  // on the io_context the server is given.
  int ioThreads = 0;
};

// A started room short of players, which a player hosted by the service may fill.
struct ShortRoom {
  std::string room;
  std::string lobbyId;
  std::vector<std::string> userIds;  // the players still seated, in order of arrival
  int maxp = 2;
  // It was full at "gameStart" and lost a player before its match began (else it started short).
  bool afterDeparture = false;
  std::chrono::steady_clock::time_point startedAt;  // its first "gameStart"
};

// What a hosted player hears: every relay of the room's members and the departures ("leave",
// "disconnect"; "users" empty once nobody is left). Called on I/O threads; must not block.
using HostedEar = std::function<void(const std::string& ev, const wire::Json& data)>;
// How it speaks: a relay to the room's members, as their own "sendToRoom" is; false once the room
// is gone. Any thread.
using HostedVoice = std::function<bool(const std::string& ev, const wire::Json& data)>;

// What the server asks of the rest of the service. Every hook may be empty: then no token is
// accepted, rooms wait 0 s and joins/leaves are not reported. Hooks run on I/O threads;
// onJoin, onLeave and waitingSeconds run with the seating lock held, so they must not call
// back into the server (NotifyPlayer excepted).
struct Hooks {
  std::function<bool(const std::string& userId, const std::string& token)> checkToken;
  // Seconds left to the tournament's next start by its schedule.
  std::function<int(const std::string& lobbyId)> waitingSeconds;
  // Seats of the tournament's rooms, whatever a join asks for; 0 when the lobby is no
  // tournament (then the join's "maxp" sizes the room).
  std::function<int(const std::string& lobbyId)> roomSize;
  // A player took a seat; called before anyone is told about it. startsInMs: what is left of
  // the room's wait before its match.
  std::function<void(const std::string& roomName, const std::string& lobbyId, const std::string& userId,
                     int maxp, std::int64_t startsInMs)>
      onJoin;
  // A player left its seat (leave or dropped connection).
  std::function<void(const std::string& roomName, const std::string& userId)> onLeave;
  // One line about a refused or dropped peer; never carries a token.
  std::function<void(std::string_view line)> log;
  // A started room is short (at most once per room); an empty ear leaves it as it is. Runs
  // without the seating lock.
  std::function<HostedEar(const ShortRoom& room, HostedVoice voice)> onShortRoom;
};

class Hub;
class Cluster;

class RealtimeServer {
 public:
  // The io_context may be run by any number of threads; each connection keeps to its strand
  // (on it, or on one of the server's own threads when `config.ioThreads` asks for them).
  // With a cluster (started here, stopped by Shutdown), the rooms are shared with the other
  // nodes of the deployment.
  RealtimeServer(boost::asio::io_context& ioc, Config config, Hooks hooks, std::shared_ptr<Cluster> cluster = nullptr);
  // Closes every connection (as Shutdown); no hook is called once it returns.
  ~RealtimeServer();
  RealtimeServer(const RealtimeServer&) = delete;
  RealtimeServer& operator=(const RealtimeServer&) = delete;

  // Takes over an upgrade request for "/mgpio/...". A request that is not a WebSocket upgrade
  // with EIO=4 and transport=websocket gets a plain 400 and is closed. `hold` is kept as long
  // as the connection lives (the listener's count of open connections). Any thread.
  void Accept(boost::beast::tcp_stream&& stream,
              boost::beast::http::request<boost::beast::http::string_body>&& request,
              std::shared_ptr<const void> hold = nullptr);

  // Emits "res" {"ev","data"} to every connection bound to the player by "associateUserId".
  // Any thread; returns how many connections it was queued for.
  std::size_t NotifyPlayer(const std::string& userId, std::string_view ev, const wire::Json& data);

  // Refuses new connections and closes the open ones. Any thread; does not block.
  void Shutdown();
  // Takes no new connections and no new seats; those seated play on. Any thread.
  void Drain();
  // Seats this server's connections hold (0 once a drain may stop).
  int SeatsHeld() const;
  // Shutdown, then the server's own threads (if any) get half a second to see the connections
  // closed and are joined. Blocks; not from one of those threads.
  void Stop();

  // Open connections (for tests and the service's status line).
  std::size_t ConnectionCount() const;
  // False while a node sharing rooms has lost its link to the others (true for a node alone).
  bool SharedRoomsUp() const;

 private:
  struct IoThreads;
  boost::asio::io_context& NextContext();

  boost::asio::io_context& ioc_;
  std::shared_ptr<Hub> hub_;
  std::shared_ptr<Cluster> cluster_;
  std::unique_ptr<IoThreads> own_;
};

}  // namespace realtime
