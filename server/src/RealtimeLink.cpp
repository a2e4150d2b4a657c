// Adapter from the backend's seat book to the real-time server's hooks.
#include "RealtimeLink.h"

#include "core/Log.h"

#if defined(VANTRELO_HAVE_REALTIME)
#include <algorithm>
#include <realtime/Cluster.h>
#include <realtime/RealtimeServer.h>
#endif

namespace server {

#if defined(VANTRELO_HAVE_REALTIME)
namespace {
// Connects the real-time server to the backend: calls from the service go straight to the server,
// and the server's questions and events come back through hooks onto the seat book. Construction
// reads the settings, joins the Redis cluster if one is named, builds the hooks and then starts
// the server object with all three. The hooks keep a reference to the seat book, so it must
// outlive the link. A short room takes the same way out, to the handler passed in, whose ear is
// handed back to the server.
class Link : public RealtimeLink {
 public:
  Link(boost::asio::io_context& io, SeatBook& seats, const Settings& settings, std::optional<int> waitSecondsOverride,
       ShortRoomHandler shortRooms)
      : cluster_(MakeCluster(settings)),
        server_(io, MakeConfig(settings, waitSecondsOverride), MakeHooks(seats, std::move(shortRooms)), cluster_) {}

  http::UpgradeHook UpgradeHook() override {
    // The hook holds a bare pointer to this link, so it must not be called once the link is gone;
    // stream, request and connection slot change owner by move.
    return [this](boost::beast::tcp_stream&& stream, boost::beast::http::request<boost::beast::http::string_body>&& req,
                  http::ConnectionSlot&& slot) { server_.Accept(std::move(stream), std::move(req), std::move(slot)); };
  }
  PlayerNotifier Notifier() override {
    return [this](const std::string& userId, const std::string& ev, const nlohmann::json& data) {
      // The notice crosses from one JSON type to the other as text. nlohmann's dump() throws on a
      // string that is not valid UTF-8, before the server sees anything.
      server_.NotifyPlayer(userId, ev, realtime::wire::Json::parse(data.dump()));
    };
  }
  void Shutdown() override { server_.Stop(); }
  void Drain() override { server_.Drain(); }
  int SeatsHeld() const override { return server_.SeatsHeld(); }
  std::size_t Connections() const override { return server_.ConnectionCount(); }
  std::string NodeId() const override { return cluster_ ? cluster_->NodeId() : std::string(); }
  bool SharedRoomsUp() const override { return server_.SharedRoomsUp(); }

 private:
  static realtime::Config MakeConfig(const Settings& s, std::optional<int> wait) {
    realtime::Config c;
    c.waitSecondsOverride = wait;
    c.roomsPerPlayer = s.maxRoomsPerPlayer;
    c.relayBytesPerSecond = s.roomBytesPerSecond;
    c.relayBytesBurst = s.roomBytesBurst;
    c.ioThreads = std::max(0, s.realtimeThreads);
    return c;
  }
  // "HOST:PORT" of the Redis server the nodes share; none for a node alone.
  static std::shared_ptr<realtime::Cluster> MakeCluster(const Settings& s) {
    if (s.redis.empty()) return nullptr;
    // The last colon splits the text: "cache:6380" gives host "cache" and port 6380, a bare
    // "cache" keeps 6379, and "cache:x" makes stoi throw, which becomes the error below.
    const auto colon = s.redis.rfind(':');
    int port = 6379;
    std::string host = s.redis;
    if (colon != std::string::npos) {
      host = s.redis.substr(0, colon);
      try {
        port = std::stoi(s.redis.substr(colon + 1));
      } catch (const std::exception&) {
        throw std::runtime_error("redis must be HOST:PORT");
      }
    }
    auto cluster = realtime::ConnectRedisCluster(host, port, s.nodeId);
    LogInfo("node " + cluster->NodeId() + " shares its rooms through Redis at " + s.redis);
    return cluster;
  }
  // These calls run on the thread the server makes them from; with Api as the seat book each of
  // the five seat hooks reads or writes the database before it returns.
  static realtime::Hooks MakeHooks(SeatBook& seats, ShortRoomHandler shortRooms) {
    realtime::Hooks h;
    h.checkToken = [&seats](const std::string& u, const std::string& t) { return seats.CheckToken(u, t); };
    h.waitingSeconds = [&seats](const std::string& lobby) { return seats.WaitingSeconds(lobby); };
    h.roomSize = [&seats](const std::string& lobby) { return seats.RoomSize(lobby); };
    h.onJoin = [&seats](const std::string& room, const std::string& lobby, const std::string& user, int maxp,
                        std::int64_t startsInMs) { seats.OnJoin(room, lobby, user, maxp, startsInMs); };
    h.onLeave = [&seats](const std::string& room, const std::string& user) { seats.OnLeave(room, user); };
    h.log = [](std::string_view line) { LogInfo(std::string("realtime: ") + std::string(line)); };
    // Without a handler onShortRoom stays unset.
    if (shortRooms) {
      h.onShortRoom = [shortRooms = std::move(shortRooms)](const realtime::ShortRoom& room,
                                                           realtime::HostedVoice voice) -> realtime::HostedEar {
        ShortRoomOffer offer{room.room, room.lobbyId, room.userIds, room.afterDeparture, room.startedAt};
        RoomEar ear = shortRooms(offer, std::move(voice));
        // No ear means nobody took the seat, and the server gets an empty HostedEar.
        if (!ear) return {};
        return ear;
      };
    }
    return h;
  }
  // Declared before server_, which is built with it and destroyed before it.
  std::shared_ptr<realtime::Cluster> cluster_;
  realtime::RealtimeServer server_;
};
}  // namespace

std::unique_ptr<RealtimeLink> MakeRealtimeLink(boost::asio::io_context& io, SeatBook& seats, const Settings& settings,
                                               std::optional<int> waitSecondsOverride, ShortRoomHandler shortRooms) {
  return std::make_unique<Link>(io, seats, settings, waitSecondsOverride, std::move(shortRooms));
}
#else
std::unique_ptr<RealtimeLink> MakeRealtimeLink(boost::asio::io_context&, SeatBook&, const Settings&, std::optional<int>,
                                               ShortRoomHandler) {
  return nullptr;
}
#endif

}  // namespace server
