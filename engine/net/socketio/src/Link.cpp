// WebSocket links over Beast, plain and TLS (certificate and host name checked, SNI sent).
#include "Link.h"

#include <openssl/ssl.h>

#include <deque>
#include <type_traits>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

namespace engine::socketio::detail {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using PlainStream = websocket::stream<beast::tcp_stream>;
using TlsStream = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

// Runs one client WebSocket connection as a chain of asynchronous steps: resolve, connect, an
// optional TLS handshake, the WebSocket upgrade, then a read loop beside a write queue. Each
// completion handler holds a shared pointer to the link, so the link stays alive while an
// operation is pending. The state flags need no lock because handlers and calls share one strand.
// An unrequested failure goes through Down, which drops the connection and reports a reason at
// most once; a requested end reports nothing.
std::string Describe(const char* step, const beast::error_code& ec) {
  return std::string(step) + ": " + ec.message();
}

template <class Stream>
class LinkT final : public Link, public std::enable_shared_from_this<LinkT<Stream>> {
  static constexpr bool kTls = std::is_same_v<Stream, TlsStream>;

 public:
  // The extra arguments go to the stream's next layer: the TLS context for TlsStream, nothing for
  // PlainStream.
  template <class... StreamArgs>
  LinkT(Strand strand, std::size_t maxIncoming, Millis closeTimeout, StreamArgs&&... args)
      : resolver_(strand), ws_(strand, std::forward<StreamArgs>(args)...),
        maxIncoming_(maxIncoming), closeTimeout_(closeTimeout) {}

  void Start(const Address& address, LinkCallbacks callbacks) override {
    address_ = address;
    callbacks_ = std::move(callbacks);
    resolver_.async_resolve(address_.host, address_.port,
                            [self = this->shared_from_this()](beast::error_code ec, tcp::resolver::results_type r) {
                              self->OnResolved(ec, std::move(r));
                            });
  }

  // Frames sent before the handshake is done wait in the queue until OnHandshake starts the first
  // write; after Shutdown or Abort they are dropped.
  void Send(std::string frame) override {
    if (dead_ || closing_) return;
    queue_.push_back(std::move(frame));
    if (open_ && !writing_) WriteNext();
  }

  // With three frames queued and the first being written, this only sets the flags: OnWrite sends
  // the other two and then calls CloseNow. Before the link is open there is no one to send a close
  // frame to, so it aborts and the queue is lost.
  void Shutdown() override {
    if (closing_) return;
    quiet_ = true;
    closing_ = true;
    if (!open_) {
      Abort();
      return;
    }
    if (!writing_) CloseNow();
  }

  // Callbacks are only silenced, never destroyed here: Abort may run inside one of them.
  void Abort() override {
    quiet_ = true;
    if (dead_) return;
    dead_ = true;
    queue_.clear();
    resolver_.cancel();
    beast::get_lowest_layer(ws_).close();
  }

 private:
  void Down(std::string reason) {
    if (dead_) return;
    // Read before Abort, which sets quiet_ and would otherwise hide the failure from the owner.
    const bool notify = !quiet_;
    Abort();
    if (notify && callbacks_.onDown) callbacks_.onDown(std::move(reason));
  }

  void OnResolved(beast::error_code ec, tcp::resolver::results_type results) {
    // A completion may already be queued when Abort cancels the resolver, so each handler checks
    // dead_ itself.
    if (dead_) return;
    if (ec) return Down(Describe("resolve", ec));
    beast::get_lowest_layer(ws_).async_connect(
        results, [self = this->shared_from_this()](beast::error_code ec, const tcp::endpoint&) {
          self->OnConnected(ec);
        });
  }

  void OnConnected(beast::error_code ec) {
    if (dead_) return;
    if (ec) return Down(Describe("connect", ec));
    // ec is reused only to keep set_option from throwing; the connection goes on whatever the
    // result.
    beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true), ec);
    if constexpr (kTls) {
      auto& tls = ws_.next_layer();
      // SNI carries names only; a numeric address is matched against the certificate's IPs.
      if (!IsIpLiteral(address_.host) && !SSL_set_tlsext_host_name(tls.native_handle(), address_.host.c_str())) {
        return Down("tls: cannot set server name");
      }
      // Both verify settings must be in place before the handshake starts, as the certificate is
      // checked during it.
      tls.set_verify_mode(asio::ssl::verify_peer);
      tls.set_verify_callback(asio::ssl::host_name_verification(address_.host));
      tls.async_handshake(asio::ssl::stream_base::client, [self = this->shared_from_this()](beast::error_code ec) {
        if (self->dead_) return;
        if (ec) return self->Down(Describe("tls handshake", ec));
        self->Handshake();
      });
    } else {
      Handshake();
    }
  }

  void Handshake() {
    // Our own timers watch the opening; Beast's only bounds the closing handshake.
    beast::get_lowest_layer(ws_).expires_never();
    websocket::stream_base::timeout timeouts{};
    // Beast applies handshake_timeout to the opening upgrade as well as to the close, so this
    // value limits both.
    timeouts.handshake_timeout = closeTimeout_;
    timeouts.idle_timeout = websocket::stream_base::none();
    timeouts.keep_alive_pings = false;
    ws_.set_option(timeouts);
    ws_.read_message_max(maxIncoming_);
    ws_.set_option(websocket::stream_base::decorator([](websocket::request_type& req) {
      req.set(beast::http::field::user_agent, "vantrelo");
    }));
    ws_.async_handshake(address_.hostHeader, address_.target,
                        [self = this->shared_from_this()](beast::error_code ec) { self->OnHandshake(ec); });
  }

  void OnHandshake(beast::error_code ec) {
    if (dead_) return;
    if (ec) return Down(Describe("websocket handshake", ec));
    // Set before onReady so that a Send made inside it can start writing at once. Frames queued
    // earlier still go first, because WriteNext takes the front.
    open_ = true;
    if (!quiet_ && callbacks_.onReady) callbacks_.onReady();
    // onReady may have called Abort or Shutdown, so the state is looked at again before any
    // reading starts.
    if (dead_) return;
    if (closing_) {
      if (!writing_) CloseNow();
      return;
    }
    if (!queue_.empty() && !writing_) WriteNext();
    Read();
  }

  void Read() {
    ws_.async_read(buffer_, [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
      self->OnRead(ec);
    });
  }

  void OnRead(beast::error_code ec) {
    if (dead_) return;
    if (ec) {
      // While closing, a read error is the expected end, for instance the peer's answering close
      // frame, so nothing is reported.
      if (closing_) return Abort();
      return Down(ec == websocket::error::closed ? "transport close" : Describe("transport error", ec));
    }
    std::string data = beast::buffers_to_string(buffer_.data());
    buffer_.consume(buffer_.size());
    const bool binary = !ws_.got_text();
    // After Shutdown frames are still read but thrown away.
    if (!quiet_ && callbacks_.onFrame) callbacks_.onFrame(binary, std::move(data));
    if (!dead_) Read();
  }

  // Needs an open link, a non-empty queue and no write under way: Beast allows one async_write at
  // a time. The frame stays at the front until OnWrite, since the buffer only points to it;
  // push_back on a deque does not move it.
  void WriteNext() {
    writing_ = true;
    ws_.text(true);
    ws_.async_write(asio::buffer(queue_.front()), [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
      self->OnWrite(ec);
    });
  }

  void OnWrite(beast::error_code ec) {
    writing_ = false;
    // Must come before pop_front: Abort has emptied the queue by then, and popping an empty deque
    // is undefined.
    if (dead_) return;
    if (ec) return closing_ ? Abort() : Down(Describe("transport error", ec));
    queue_.pop_front();
    if (!queue_.empty()) return WriteNext();
    if (closing_) CloseNow();
  }

  // Shutdown, OnWrite and OnHandshake can each get here for the same close, for example when
  // onReady calls Shutdown; closeSent_ lets only the first one through.
  void CloseNow() {
    if (dead_ || closeSent_) return;
    closeSent_ = true;
    ws_.async_close(websocket::close_code::normal, [self = this->shared_from_this()](beast::error_code) {
      self->Abort();
    });
  }

  tcp::resolver resolver_;
  Stream ws_;
  std::size_t maxIncoming_;
  Millis closeTimeout_;
  Address address_;
  LinkCallbacks callbacks_;
  beast::flat_buffer buffer_;
  std::deque<std::string> queue_;
  bool open_ = false;
  bool writing_ = false;
  bool closing_ = false;
  bool closeSent_ = false;
  bool dead_ = false;
  bool quiet_ = false;  // no more callbacks
};

}  // namespace

// make_shared is required here: Start calls shared_from_this, which throws for an object that no
// shared_ptr owns.
std::shared_ptr<Link> MakeLink(Strand strand, asio::ssl::context* tls, std::size_t maxIncoming, Millis closeTimeout) {
  if (tls) return std::make_shared<LinkT<TlsStream>>(strand, maxIncoming, closeTimeout, *tls);
  return std::make_shared<LinkT<PlainStream>>(strand, maxIncoming, closeTimeout);
}

}  // namespace engine::socketio::detail
