// Beast sessions: header first, then a body limit chosen by path, keep-alive, upgrade hand-off.
#include "http/Listener.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>

#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <contract/Envelope.h>

#include "core/Log.h"
#include "core/RunContext.h"
#include "core/WorkerPool.h"

namespace server::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using tcp = asio::ip::tcp;

namespace {

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, std::string peer, ConnectionSlot slot, std::shared_ptr<Listener> owner,
          const ListenerDef& def, const RequestHandler& handler, const UpgradeHook& upgrade)
      : stream_(std::move(socket)),
        idle_(stream_.get_executor()),
        peer_(std::move(peer)),
        slot_(std::move(slot)),
        owner_(std::move(owner)),
        def_(def),
        handler_(handler),
        upgrade_(upgrade),
        writingLane_(def.writingLaneOf ? def.writingLaneOf(asio::query(stream_.get_executor(), asio::execution::context))
                                       : nullptr) {}

  void Run() {
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->ReadHeader(); });
  }

 private:
  void ReadHeader() {
    parser_.emplace();
    parser_->header_limit(16 * 1024);
    // The header phase allows the largest body; the path's own limit is applied once it is known.
    parser_->body_limit(std::max(def_.maxBodyBytes, def_.maxUploadBytes));
    // Header and body together within the idle time, so a trickle of bytes holds no connection.
    ExpiresAfter(std::chrono::seconds(def_.idleSeconds));
    bhttp::async_read_header(stream_, buffer_, *parser_,
                             [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnHeader(ec); });
  }

  void OnHeader(beast::error_code ec) {
    if (ec == bhttp::error::body_limit) return TooLarge();
    if (ec) return Close();
    const std::string target(parser_->get().target());
    const std::string path = PercentDecode(target.substr(0, target.find('?')), false);
    const std::size_t limit = def_.isUploadPath && def_.isUploadPath(path) ? def_.maxUploadBytes : def_.maxBodyBytes;
    if (parser_->content_length() && *parser_->content_length() > limit) return TooLarge();
    parser_->body_limit(limit);
    bhttp::async_read(stream_, buffer_, *parser_,
                      [self = shared_from_this()](beast::error_code ec2, std::size_t) { self->OnRequest(ec2); });
  }

  void OnRequest(beast::error_code ec) {
    if (ec == bhttp::error::body_limit) return TooLarge();
    if (ec == bhttp::error::end_of_stream) return Close();
    if (ec) {
      if (closed_ || ec == asio::error::eof || ec == asio::error::connection_reset) return Close();
      return Reply(Response::Json(contract::ErrorEnvelope("Malformed request"), 400), false);
    }
    auto req = parser_->release();
    const std::string target(req.target());
    if (target.rfind("/mgpio/", 0) == 0 && beast::websocket::is_upgrade(req)) {
      if (upgrade_) {
        ExpiresNever();
        idle_.cancel();
        upgrade_(std::move(stream_), std::move(req), std::move(slot_));
        return;
      }
      return Reply(Response::Json(contract::ErrorEnvelope("Real-time service unavailable"), 503), false);
    }
    Request r;
    r.method = std::string(req.method_string());
    const auto q = target.find('?');
    r.path = PercentDecode(target.substr(0, q), false);
    if (q != std::string::npos) r.query = ParseUrlEncoded(target.substr(q + 1));
    r.contentTypeRaw = std::string(req[bhttp::field::content_type]);
    r.contentType = AsciiLower(r.contentTypeRaw.substr(0, r.contentTypeRaw.find(';')));
    while (!r.contentType.empty() && r.contentType.back() == ' ') r.contentType.pop_back();
    r.authorization = std::string(req[bhttp::field::authorization]);
    r.body = std::move(req.body());
    r.peer = peer_;
    const bool keepAlive = req.keep_alive();
    ExpiresNever();  // the handler's time is not the peer's: the answer gets a fresh idle time
    if (def_.slowPool && def_.isSlow && def_.isSlow(r)) {
      if (!def_.slowPool->TryRun(r.peer, HandleElsewhere(std::move(r), keepAlive))) Reply(def_.busy(), keepAlive);
      return;
    }
    if (writingLane_ && def_.isWriting && def_.isWriting(r)) {
      // A write's answer comes within a commit: this thread looks for it rather than sleep.
      BeginAwaitingAnswer();
      asio::post(*writingLane_, HandleElsewhere(std::move(r), keepAlive, true));
      return;
    }
    Reply(Handle(r), keepAlive);
  }

  // A job for another thread: handles the request there, answers on this connection's thread.
  std::function<void()> HandleElsewhere(Request r, bool keepAlive, bool awaited = false) {
    return [self = shared_from_this(), r = std::move(r), keepAlive, awaited] {
      auto response = std::make_shared<Response>(self->Handle(r));
      asio::post(self->stream_.get_executor(), [self, response, keepAlive, awaited] {
        if (awaited) EndAwaitingAnswer();
        self->Reply(std::move(*response), keepAlive);
      });
    };
  }

  // Any thread.
  Response Handle(const Request& r) const {
    try {
      return handler_(r);
    } catch (const std::exception& e) {
      LogError(std::string("request failed: ") + e.what());
      return Response::Json(contract::ErrorEnvelope("Internal error"), 500);
    }
  }

  void TooLarge() { Reply(Response::Json(contract::ErrorEnvelope("Body too large"), 413), false, true); }

  // drain: the peer may still be sending a body we refused; read it away after the answer so
  // closing does not reset the connection before the answer is read.
  void Reply(Response response, bool keepAlive, bool drain = false) {
    auto res = std::make_shared<bhttp::response<bhttp::string_body>>();
    res->version(11);
    res->result(static_cast<unsigned>(response.status));
    res->set(bhttp::field::server, "vantrelo-server");
    res->set(bhttp::field::content_type, response.contentType);
    res->set(bhttp::field::cache_control, "no-store");
    for (const auto& [k, v] : response.headers) res->set(k, v);
    res->body() = std::move(response.body);
    res->keep_alive(keepAlive);
    res->prepare_payload();
    ExpiresAfter(std::chrono::seconds(def_.idleSeconds));
    bhttp::async_write(stream_, *res, [self = shared_from_this(), res, keepAlive, drain](beast::error_code ec, std::size_t) {
      if (!ec && drain) return self->Drain();
      if (ec || !keepAlive) return self->Close();
      self->ReadHeader();
    });
  }

  void Drain() {
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    ExpiresAfter(std::chrono::seconds(5));
    drained_ = 0;
    DrainMore();
  }

  void DrainMore() {
    stream_.async_read_some(asio::buffer(discard_), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
      self->drained_ += n;
      if (ec || self->drained_ > 64u * 1024 * 1024) return self->Close();
      self->DrainMore();
    });
  }

  void Close() {
    closed_ = true;
    idle_.cancel();
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    stream_.socket().close(ec);
  }

  // One timer per connection, armed for the earliest deadline and moved on lazily: a deadline set
  // again before it passes costs no timer call, where a timer per read and write cost two system
  // calls per request. Past the deadline, the connection is closed and its pending step fails.
  void ExpiresAfter(std::chrono::steady_clock::duration d) {
    deadline_ = std::chrono::steady_clock::now() + d;
    if (!idleArmed_) ArmIdle();
  }
  void ExpiresNever() { deadline_ = std::chrono::steady_clock::time_point::max(); }
  void ArmIdle() {
    idleArmed_ = true;
    idle_.expires_at(deadline_);
    idle_.async_wait([weak = weak_from_this()](beast::error_code ec) {
      auto self = weak.lock();
      if (!self) return;
      self->idleArmed_ = false;
      if (ec || self->closed_ || self->deadline_ == std::chrono::steady_clock::time_point::max()) return;
      if (std::chrono::steady_clock::now() < self->deadline_) return self->ArmIdle();
      self->Close();
    });
  }

  beast::tcp_stream stream_;
  asio::steady_timer idle_;
  std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
  bool idleArmed_ = false;
  bool closed_ = false;
  std::string peer_;
  ConnectionSlot slot_;
  beast::flat_buffer buffer_;
  std::array<char, 16 * 1024> discard_{};
  std::size_t drained_ = 0;
  std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
  std::shared_ptr<Listener> owner_;  // keeps the settings below alive
  const ListenerDef& def_;
  const RequestHandler& handler_;
  const UpgradeHook& upgrade_;
  asio::io_context* const writingLane_;  // where this connection's writes run, or null
};

}  // namespace

namespace {
int TotalLimit(int configured) {
  const int files = FileLimitForConnections();
  if (files <= 0) return configured;
  return configured <= 0 ? files : std::min(configured, files);
}
}  // namespace

Listener::Listener(asio::io_context& io, ListenerDef def, RequestHandler handler)
    : io_(io),
      def_(std::move(def)),
      handler_(std::move(handler)),
      acceptor_(asio::make_strand(io)),
      acceptPause_(acceptor_.get_executor()),
      gate_(std::make_shared<ConnectionGate>(TotalLimit(def_.maxConnections), def_.maxConnectionsPerAddress)) {}

void Listener::Start() {
  const tcp::endpoint endpoint(asio::ip::make_address(def_.host), def_.port);
  acceptor_.open(endpoint.protocol());
  acceptor_.set_option(asio::socket_base::reuse_address(true));
  acceptor_.bind(endpoint);
  acceptor_.listen(asio::socket_base::max_listen_connections);
  port_ = acceptor_.local_endpoint().port();
  Accept();
}

void Listener::Accept() {
  asio::io_context& home = def_.sessionContext ? def_.sessionContext() : io_;
  // A shared context needs a strand per connection; a context of one thread is one already.
  auto executor = def_.sessionContext ? asio::any_io_executor(home.get_executor()) : asio::any_io_executor(asio::make_strand(home));
  acceptor_.async_accept(executor, [self = shared_from_this()](beast::error_code ec, tcp::socket socket) {
    if (ec) {
      if (ec == asio::error::operation_aborted || !self->acceptor_.is_open()) return;
      return self->OnAcceptFailed(ec);
    }
    self->OnAccepted(std::move(socket));
    self->Accept();
  });
}

void Listener::OnAccepted(tcp::socket socket) {
  if (acceptFailures_ > 0) {
    LogInfo("accepting again after " + std::to_string(acceptFailures_) + " failed accepts");
    acceptFailures_ = 0;
  }
  beast::error_code ec;
  const auto peer = socket.remote_endpoint(ec);
  std::string address = ec ? std::string() : peer.address().to_string();
  ConnectionSlot slot = ec ? nullptr : gate_->TryEnter(address);
  if (!slot) {
    // Refused at the door: closed before anything is read, so it costs us one descriptor briefly.
    socket.close(ec);
    return;
  }
  std::make_shared<Session>(std::move(socket), std::move(address), std::move(slot), shared_from_this(), def_, handler_, upgrade_)
      ->Run();
}

void Listener::OnAcceptFailed(const beast::error_code& ec) {
  // Out of descriptors (or memory) fails again at once: one line for the burst, then pauses
  // that grow to a second, so the threads go on serving the connections already open.
  if (acceptFailures_ == 0) LogWarn("accept failed: " + ec.message() + "; pausing new connections");
  ++acceptFailures_;
  const int pauseMs = std::min(1000, 10 << std::min(acceptFailures_, 7));
  acceptPause_.expires_after(std::chrono::milliseconds(pauseMs));
  acceptPause_.async_wait([self = shared_from_this()](beast::error_code wait) {
    if (wait || !self->acceptor_.is_open()) return;
    self->Accept();
  });
}

void Listener::Stop() {
  asio::post(acceptor_.get_executor(), [self = shared_from_this()] {
    beast::error_code ec;
    self->acceptor_.close(ec);
    self->acceptPause_.cancel();
  });
}

}  // namespace server::http
