// Entry of upgrade requests, player notices and shutdown.
#include "realtime/RealtimeServer.h"

#include <atomic>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include "Connection.h"
#include "Hub.h"
#include "contract/Realtime.h"

namespace realtime {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

// The query of a target has EIO=4 and transport=websocket and no session id to resume.
bool QueryAccepted(std::string_view target) {
  const std::string_view path = contract::rt::kPath;
  if (target.substr(0, path.size()) != path) return false;
  const auto q = target.find('?');
  if (q == std::string_view::npos) return false;
  std::string_view query = target.substr(q + 1);
  // "EIO=4&transport=websocket" sets both flags in two passes, in either order.
  // "transport=polling" leaves one false and the request is refused. If a key is repeated, its
  // last value counts.
  bool eio = false;
  bool transport = false;
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    const auto eq = pair.find('=');
    const std::string_view key = pair.substr(0, eq);
    const std::string_view value = eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
    if (key == "EIO") {
      eio = value == "4";
    } else if (key == "transport") {
      transport = value == "websocket";
    } else if (key == "sid" && !value.empty()) {
      return false;
    }
  }
  return eio && transport;
}

void RefuseHttp(beast::tcp_stream&& stream, unsigned version, http::status status = http::status::bad_request) {
  struct Refusal {
    beast::tcp_stream stream;
    http::response<http::string_body> response;
  };
  // Stream and response must outlive this call, so the completion handler holds them through the
  // shared pointer and frees them when it ends.
  auto r = std::make_shared<Refusal>(Refusal{std::move(stream), {status, version}});
  r->response.set(http::field::content_type, "text/plain");
  r->response.keep_alive(false);
  r->response.body() = status == http::status::bad_request ? "Bad request\n" : "Draining\n";
  // Comes after the body is set, because it derives the Content-Length from it.
  r->response.prepare_payload();
  // A peer that does not read is cut off after five seconds; the write then ends with an error and
  // the handler still closes the socket.
  r->stream.expires_after(std::chrono::seconds(5));
  http::async_write(r->stream, r->response, [r](beast::error_code, std::size_t) {
    beast::error_code ignored;
    r->stream.socket().shutdown(net::ip::tcp::socket::shutdown_both, ignored);
    r->stream.close();
  });
}

}  // namespace

// One io_context per thread; connections are dealt out in turn.
struct RealtimeServer::IoThreads {
  explicit IoThreads(int n) {
    for (int i = 0; i < n; ++i) {
      // The hint of 1 tells asio that a single thread runs this context.
      contexts.push_back(std::make_unique<net::io_context>(1));
      // Without a work guard, run() would return at once, as no connection exists yet.
      work.push_back(net::make_work_guard(*contexts.back()));
    }
    // Started in a second loop because each thread refers to its element of `contexts`, which must
    // no longer move by growing.
    for (auto& c : contexts) threads.emplace_back([&c] { c->run(); });
  }
  // Lets the closing connections finish for a moment, then stops; what is left is dropped
  // with the contexts.
  ~IoThreads() {
    // Once the guards are gone, each run() returns by itself when its last connection finishes.
    work.clear();
    // One deadline for all contexts together, so the wait is about 500 ms in total however many
    // threads there are.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    for (auto& c : contexts) {
      while (!c->stopped() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      c->stop();
    }
    for (auto& t : threads) t.join();
  }
  std::vector<std::unique_ptr<net::io_context>> contexts;
  std::vector<net::executor_work_guard<net::io_context::executor_type>> work;
  std::vector<std::thread> threads;
  std::atomic<std::size_t> next{0};
};

// Members are initialised in declaration order, and this list relies on it: hub_ copies `cluster`
// before cluster_ moves from it, and own_ reads its thread count from hub_. A count of 0 leaves
// own_ null, and connections then run on the caller's ioc.
RealtimeServer::RealtimeServer(net::io_context& ioc, Config config, Hooks hooks, std::shared_ptr<Cluster> cluster)
    : ioc_(ioc),
      hub_(std::make_shared<Hub>(std::move(config), std::move(hooks), cluster)),
      cluster_(std::move(cluster)),
      own_(hub_->config().ioThreads > 0 ? std::make_unique<IoThreads>(hub_->config().ioThreads) : nullptr) {
  if (!cluster_) return;
  // A weak pointer, so the callback does not keep the hub alive; a message that comes after the
  // hub is gone is ignored.
  cluster_->OnMessage([weak = std::weak_ptr<Hub>(hub_)](const std::string& message) {
    if (auto hub = weak.lock()) hub->OnClusterMessage(message);
  });
  // `up` lives in the callback between ticks, so a line is logged only when the state changes. The
  // plain cluster pointer avoids a cluster that owns itself through its own callback, and the
  // locked hub keeps the cluster alive during the tick.
  cluster_->OnTick([weak = std::weak_ptr<Hub>(hub_), cluster = cluster_.get(), up = true]() mutable {
    auto hub = weak.lock();
    if (!hub) return;
    if (cluster->Up() != up) {
      up = !up;
      hub->Log(up ? "the shared rooms are reachable again" : "the shared rooms are out of reach; reconnecting");
    }
    hub->DropDeadNodes();
  });
  // Last, so that both callbacks are in place before anything arrives.
  cluster_->Start();
}

RealtimeServer::~RealtimeServer() {
  Stop();
  hub_->DetachHooks();  // closing connections outlive us; what the hooks reach may not
}

net::io_context& RealtimeServer::NextContext() {
  if (!own_) return ioc_;
  // With three contexts, connections go to 0, 1, 2, 0 and so on; the atomic counter lets several
  // threads accept at once.
  return *own_->contexts[own_->next++ % own_->contexts.size()];
}

void RealtimeServer::Accept(beast::tcp_stream&& stream, http::request<http::string_body>&& request,
                            std::shared_ptr<const void> hold) {
  if (!beast::websocket::is_upgrade(request) || !QueryAccepted(std::string_view(request.target().data(), request.target().size()))) {
    RefuseHttp(std::move(stream), request.version());
    return;
  }
  if (hub_->draining()) {  // the balancer's next try reaches another node
    RefuseHttp(std::move(stream), request.version(), http::status::service_unavailable);
    return;
  }
  // Re-home the socket on a strand of its own: all of the connection's state lives there.
  net::ip::tcp::socket given = std::move(stream).release_socket();
  beast::error_code ec;
  // Read before the release below, because assign needs the protocol and `given` no longer has a
  // handle afterwards.
  const auto protocol = given.local_endpoint(ec).protocol();
  net::ip::tcp::socket socket(net::make_strand(NextContext()));
  // Each step runs only if the one before it succeeded, so a single check of `ec` afterwards
  // covers them all.
  if (!ec) {
    const auto native = given.release(ec);
    if (!ec) socket.assign(protocol, native, ec);
  }
  if (ec) {
    hub_->Log("cannot take over the socket: " + ec.message());
    return;
  }
  // Sends small frames without waiting to merge them. An error here is ignored, as the connection
  // works without the option.
  socket.set_option(net::ip::tcp::no_delay(true), ec);

  auto conn = std::make_shared<Connection>(hub_, std::move(socket), std::move(hold));
  if (!hub_->Register(conn)) return;  // shutting down: the socket closes with conn
  conn->Start(std::move(request));
}

std::size_t RealtimeServer::NotifyPlayer(const std::string& userId, std::string_view ev, const wire::Json& data) {
  return hub_->Notify(userId, Hub::MakeRes(ev, data));
}

void RealtimeServer::Shutdown() {
  // May run more than once: Stop calls it too, and so does the destructor through Stop.
  hub_->Shutdown();
  if (cluster_) cluster_->Stop();
}

void RealtimeServer::Stop() {
  Shutdown();
  // Waits for the I/O threads to end, so it must not be called from one of them, as a thread
  // cannot join itself.
  own_.reset();
}

std::size_t RealtimeServer::ConnectionCount() const { return hub_->Count(); }

void RealtimeServer::Drain() { hub_->Drain(); }

int RealtimeServer::SeatsHeld() const { return hub_->LocalSeats(); }

// A single node has no shared store to lose, so it reports true.
bool RealtimeServer::SharedRoomsUp() const { return !cluster_ || cluster_->Up(); }

}  // namespace realtime
