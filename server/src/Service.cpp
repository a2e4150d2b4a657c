// Wiring of the service: database, API routes, listener, real-time half, I/O threads.
#include "server/Service.h"

#include <atomic>
#include <sstream>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include "ComputerRooms.h"
#include "RealtimeLink.h"
#include "api/Api.h"
#include "core/Log.h"
#include "core/RunContext.h"
#include "core/WorkerPool.h"
#include "db/Database.h"
#include "http/Listener.h"
#include "http/Router.h"

namespace server {

// Nodes sharing rooms must share one ledger too: the rooms' money is checked against it.
const ServiceDef& Checked(const ServiceDef& def) {
  if (!def.settings.redis.empty() && !IsPostgresUrl(def.dbPath))
    throw std::runtime_error("several nodes (redis) need one PostgreSQL store they share: --db postgresql://...");
  return def;
}

struct Service::Impl {
  explicit Impl(ServiceDef d)
      : def(Checked(d)),
        db(def.dbPath, def.settings.dbSynchronous),
        api(db, ApiDef{def.settings, def.sandbox, def.clock ? Clock(def.clock) : Clock(SystemNowMs), def.google, def.sms,
                       [this] { return PublicBase(); }}) {
    api.Register(router);
    router.Add("GET", "/health", [this](const http::Request&) { return Health(); });
    if (def.seed) api.Seed();
  }

  std::string PublicBase() const {
    if (!def.settings.publicBaseUrl.empty()) return def.settings.publicBaseUrl;
    return "http://" + def.host + ":" + std::to_string(boundPort);
  }

  ServiceDef def;
  Database db;
  Api api;
  http::Router router;
  boost::asio::io_context io;
  std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work;
  // HTTP connections, dealt out in turn over contexts of one thread each: a request is read,
  // answered and written on one thread, where a context shared by all threads hands every step
  // to another thread and wakes it. A long write holds up only the connections of its thread.
  // Declared after `io`: sessions left in them at the end still reach the listener's acceptor.
  std::vector<std::unique_ptr<boost::asio::io_context>> httpContexts;
  std::vector<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> httpWork;
  std::atomic<std::size_t> nextHttp{0};
  // Money writes, off the HTTP threads: one lane (a context and its thread) beside each, so a
  // connection's write waits for its commit on its lane while the HTTP thread goes on serving
  // the others. Declared after the HTTP contexts, whose sessions the writes waiting here hold.
  std::vector<std::unique_ptr<boost::asio::io_context>> writingLanes;
  std::vector<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> writingWork;
  std::vector<std::thread> writingThreads;
  std::unique_ptr<WorkerPool> slow;
  std::shared_ptr<http::Listener> listener;
  std::unique_ptr<RealtimeLink> realtime;
  std::optional<boost::asio::steady_timer> settleTimer;
  std::unique_ptr<ComputerRooms> computers;
  std::vector<std::thread> threads;
  std::uint16_t boundPort = 0;
  bool started = false;
  std::atomic<bool> draining{false};

  // GET /health: 200 while the node serves, its store answers and, sharing rooms, it reaches
  // the other nodes; 503 otherwise, so a balancer stops sending it players.
  http::Response Health() {
    std::string store = db.engine();
    bool storeOk = true;
    try {
      // A read that reaches the file: it waits for no writer and holds none up.
      db.Read([](Db& d) { Query(d, "SELECT 1 FROM players LIMIT 1").executeStep(); });
    } catch (const std::exception& e) {
      storeOk = false;
      LogWarn(std::string("health: the store does not answer: ") + e.what());
    }
    const bool roomsOk = !realtime || realtime->SharedRoomsUp();
    const bool ok = storeOk && roomsOk && !draining;
    nlohmann::json body{{"status", draining ? "draining" : !storeOk ? "store unavailable" : !roomsOk ? "rooms unavailable" : "ok"},
                        {"store", store},
                        {"node", realtime ? realtime->NodeId() : def.settings.nodeId},
                        {"connections", realtime ? realtime->Connections() : 0},
                        {"seats", realtime ? realtime->SeatsHeld() : 0}};
    return http::Response::Json(body, ok ? 200 : 503);
  }

  // Claims wait for the match to begin, a walk-over's grace or the result wait: look every second.
  void ArmSettle() {
    settleTimer->expires_after(std::chrono::seconds(1));
    settleTimer->async_wait([this](const boost::system::error_code& ec) {
      if (ec) return;
      try {
        api.SettleDue();
      } catch (const std::exception& e) {
        LogInfo(std::string("settling claims failed: ") + e.what());
      }
      ArmSettle();
    });
  }
};

Service::Service(ServiceDef def) : impl_(std::make_unique<Impl>(std::move(def))) {}

Service::~Service() { Stop(); }

void Service::Start() {
  auto& m = *impl_;
  if (m.started) return;
  http::ListenerDef ld;
  ld.host = m.def.host;
  ld.port = m.def.port;
  ld.maxBodyBytes = m.def.settings.maxBodyBytes;
  ld.maxUploadBytes = m.def.settings.maxUploadBytes;
  ld.maxConnections = m.def.settings.maxConnections;
  ld.maxConnectionsPerAddress = m.def.settings.maxConnectionsPerAddress;
  ld.isUploadPath = [](const std::string& path) { return path == "/api/v1/players/ticket/add"; };
  const Settings& st = m.def.settings;
  m.slow = std::make_unique<WorkerPool>(WorkerPoolDef{st.slowThreads, static_cast<std::size_t>(std::max(1, st.slowQueue)),
                                                      static_cast<std::size_t>(std::max(1, st.slowPerAddress))});
  ld.slowPool = m.slow.get();
  ld.isSlow = [&m](const http::Request& r) { return m.router.IsSlow(r); };
  ld.busy = [] { return Refuse("The service is busy, please try again in a moment"); };
  ld.isWriting = [&m](const http::Request& r) { return m.router.IsWriting(r); };
  const int n = std::max(1, m.def.settings.threads);
  for (int i = 0; i < n; ++i) {
    m.httpContexts.push_back(std::make_unique<boost::asio::io_context>(1));
    m.httpWork.push_back(boost::asio::make_work_guard(*m.httpContexts.back()));
    m.writingLanes.push_back(std::make_unique<boost::asio::io_context>(1));
    m.writingWork.push_back(boost::asio::make_work_guard(*m.writingLanes.back()));
  }
  ld.writingLaneOf = [&m](const boost::asio::execution_context& home) -> boost::asio::io_context* {
    for (std::size_t i = 0; i < m.httpContexts.size(); ++i)
      if (m.httpContexts[i].get() == &home) return m.writingLanes[i].get();
    return nullptr;
  };
  ld.sessionContext = [&m]() -> boost::asio::io_context& { return *m.httpContexts[m.nextHttp++ % m.httpContexts.size()]; };
  m.listener = std::make_shared<http::Listener>(m.io, ld, [&m](const http::Request& r) {
    auto response = m.router.Dispatch(r);
    // Paths only: queries may carry phone numbers and device ids.
    if (response.status >= 400 && response.status != 404)
      LogInfo(r.method + " " + r.path + " -> " + std::to_string(response.status));
    return response;
  });
  m.computers = std::make_unique<ComputerRooms>(m.api);
  m.realtime = MakeRealtimeLink(m.io, m.api, m.def.settings, m.def.waitSecondsOverride,
                                [&m](const ShortRoomOffer& offer, RoomVoice voice) {
                                  return m.computers ? m.computers->Offer(offer, std::move(voice)) : RoomEar{};
                                });
  if (m.realtime) {
    m.listener->SetUpgradeHook(m.realtime->UpgradeHook());
    m.api.SetNotifier(m.realtime->Notifier());
  }
  m.listener->Start();
  m.boundPort = m.listener->Port();
  m.work.emplace(m.io.get_executor());
  m.settleTimer.emplace(m.io);
  m.ArmSettle();
  for (int i = 0; i < n; ++i) m.threads.emplace_back([&m] { m.io.run(); });
  const std::chrono::microseconds spin(std::max(0, st.spinMicros));
  for (auto& c : m.httpContexts) m.threads.emplace_back([c = c.get(), spin] { RunSpinning(*c, spin); });
  for (auto& lane : m.writingLanes) m.writingThreads.emplace_back([lane = lane.get(), spin] { RunSpinning(*lane, spin); });
  m.started = true;
}

void Service::Stop() {
  auto& m = *impl_;
  if (!m.started) return;
  m.started = false;
  m.listener->Stop();
  if (m.realtime) m.realtime->Shutdown();
  if (m.computers) m.computers->Stop();
  m.work.reset();
  m.httpWork.clear();
  m.slow->Stop();  // its last answers are posted to the I/O threads, which stop next
  m.writingWork.clear();  // the writes under way end and are answered, as the slow jobs are
  for (auto& t : m.writingThreads) t.join();
  m.writingThreads.clear();
  m.writingLanes.clear();
  m.io.stop();
  for (auto& c : m.httpContexts) c->stop();
  for (auto& t : m.threads) t.join();
  m.threads.clear();
  // The listener's close may not have run before its context stopped; its pending accept then
  // holds a socket of an HTTP context, which goes before `io` at the end. Run what is left here,
  // while those contexts live: the close, and the accept it ends.
  m.io.restart();
  m.io.poll();
  m.settleTimer.reset();
}

void Service::Drain() {
  auto& m = *impl_;
  if (m.draining.exchange(true)) return;
  LogInfo("draining: no new players; " + std::to_string(SeatsHeld()) + " seats play on");
  if (m.realtime) m.realtime->Drain();
}

bool Service::draining() const { return impl_->draining; }

int Service::SeatsHeld() const { return impl_->realtime ? impl_->realtime->SeatsHeld() : 0; }

std::uint16_t Service::port() const { return impl_->boundPort; }

std::string Service::BaseUrl() const { return "http://" + impl_->def.host + ":" + std::to_string(impl_->boundPort); }

SeatBook& Service::seats() { return impl_->api; }

int Service::SettleDue() { return impl_->api.SettleDue(); }

bool Service::RecordOutcome(const std::string& roomId, const std::string& playerId, SeatOutcome outcome) {
  return impl_->api.RecordOutcome(roomId, playerId, outcome);
}

void Service::MarkHouseSeat(const std::string& roomId, const std::string& playerId) {
  impl_->api.MarkHouseSeat(roomId, playerId);
}

void Service::SetPlayerNotifier(PlayerNotifier notifier) { impl_->api.SetNotifier(std::move(notifier)); }

std::string Service::Usage() {
  std::ostringstream out;
  out << "Usage: vantrelo-server [options]\n"
         "  --db FILE|:memory:   SQLite database (created and migrated; default vantrelo.db)\n"
         "  --db postgresql://USER@HOST:PORT/NAME   a PostgreSQL database instead (several nodes may share it)\n"
         "  --redis HOST:PORT    share rooms with the other nodes through this Redis server (needs PostgreSQL)\n"
         "  --node NAME          this node's name among them (default: a random one)\n"
         "  --port N             port to listen on (0: any free port; default 8080)\n"
         "  --host ADDRESS       address to bind (default 127.0.0.1)\n"
         "  --sandbox            local stand-ins for text messages, payments and geocoding, and /dev/\n"
         "  --seed               load demo tournaments, banners, polls, coupons and notices\n"
         "  --wait-seconds N     every room waits N seconds before its match (sandbox demos)\n"
         "  --settings FILE      JSON settings file (see server/README.md)\n"
         "  --help               this text\n"
         "\nOnce ready it prints \"vantrelo-server listening on <host>:<port>\".\n"
         "\nDev endpoints (sandbox mode only):\n";
  for (const auto& line : Api::DevEndpoints()) out << "  " << line << "\n";
  return out.str();
}

}  // namespace server
