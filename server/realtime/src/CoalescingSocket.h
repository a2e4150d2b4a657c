// The socket under a connection's WebSocket layer, and the one road every byte takes to it.
// The connection's own data frames are framed here and gathered, never passing through the
// layer's per-message machinery; the layer's own writes (its handshake answer, pongs, the close)
// are gathered in the same buffer, each whole, so nothing interleaves. Whatever gathered while
// one send was on the wire goes out in the next single send: a relay to a busy peer costs one
// system call for many frames. Everything runs on the socket's executor.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/role.hpp>
#include <boost/beast/websocket/teardown.hpp>

namespace realtime {

class CoalescingSocket {
 public:
  using Socket = boost::asio::ip::tcp::socket;
  using executor_type = Socket::executor_type;
  static constexpr std::size_t kHeld = 64 * 1024;

  explicit CoalescingSocket(Socket&& socket) : state_(std::make_shared<State>(std::move(socket))) {}

  executor_type get_executor() noexcept { return state_->socket.get_executor(); }
  Socket& socket() { return state_->socket; }

  template <class Buffers, class Token>
  auto async_read_some(const Buffers& buffers, Token&& token) {
    return state_->socket.async_read_some(buffers, std::forward<Token>(token));
  }

  template <class Buffers, class Token>
  auto async_write_some(const Buffers& buffers, Token&& token) {
    return boost::asio::async_initiate<Token, void(boost::beast::error_code, std::size_t)>(
        [state = state_](auto handler, const Buffers& b) { state->Write(b, std::move(handler)); }, token, buffers);
  }

  // One unmasked, unfragmented text frame of ours, after everything written so far.
  void AppendText(std::string_view payload) { state_->AppendText(payload); }
  // Bytes gathered or on the wire: what a slow reader has not taken yet.
  std::size_t Unsent() const { return state_->gathering.size() + state_->onWire.size(); }

  // Runs `then` once everything gathered is sent (or the socket failed).
  template <class F>
  void AfterSent(F&& then) {
    state_->AfterSent(std::forward<F>(then));
  }

 private:
  // A completion kept for later, type-erased (one at a time: the layer writes one frame at a time).
  struct Pending {
    virtual ~Pending() = default;
    virtual void Complete(boost::beast::error_code ec) = 0;
  };
  template <class F>
  struct PendingOf final : Pending {
    explicit PendingOf(F f) : f(std::move(f)) {}
    void Complete(boost::beast::error_code ec) override { f(ec); }
    F f;
  };

  struct State : std::enable_shared_from_this<State> {
    explicit State(Socket&& s) : socket(std::move(s)) {}

    template <class Buffers, class Handler>
    void Write(const Buffers& buffers, Handler handler) {
      const std::size_t n = boost::asio::buffer_size(buffers);
      if (failed) {
        boost::asio::post(socket.get_executor(), boost::beast::bind_handler(std::move(handler), failed, 0));
        return;
      }
      const std::size_t at = gathering.size();
      gathering.resize(at + n);
      boost::asio::buffer_copy(boost::asio::buffer(gathering.data() + at, n), buffers);
      Gathered();
      if (gathering.size() <= kHeld) {
        boost::asio::post(socket.get_executor(), boost::beast::bind_handler(std::move(handler), boost::beast::error_code(), n));
        return;
      }
      auto bound = [h = std::move(handler), n](boost::beast::error_code ec) mutable { h(ec, ec ? 0 : n); };
      waiting.reset(new PendingOf<decltype(bound)>(std::move(bound)));
    }

    void AppendText(std::string_view payload) {
      if (failed) return;
      const std::size_t n = payload.size();
      gathering += static_cast<char>(0x81);  // FIN, text
      if (n < 126) {
        gathering += static_cast<char>(n);
      } else if (n <= 0xFFFF) {
        gathering += static_cast<char>(126);
        for (int shift = 8; shift >= 0; shift -= 8) gathering += static_cast<char>((n >> shift) & 0xFF);
      } else {
        gathering += static_cast<char>(127);
        for (int shift = 56; shift >= 0; shift -= 8) gathering += static_cast<char>((static_cast<std::uint64_t>(n) >> shift) & 0xFF);
      }
      gathering.append(payload);
      Gathered();
    }

    void Gathered() {
      if (!sending && !flushPosted) {
        flushPosted = true;
        // After the handlers already queued, so the frames they write go in the same send.
        boost::asio::post(socket.get_executor(), [self = shared_from_this()] { self->Flush(); });
      }
    }

    template <class F>
    void AfterSent(F&& then) {
      if (!sending && gathering.empty()) {
        then();
        return;
      }
      auto once = [f = std::forward<F>(then)](boost::beast::error_code) mutable { f(); };
      drained.reset(new PendingOf<decltype(once)>(std::move(once)));
    }

    void Flush() {
      flushPosted = false;
      if (sending || gathering.empty()) return;
      sending = true;
      onWire.swap(gathering);
      gathering.clear();
      boost::asio::async_write(socket, boost::asio::buffer(onWire),
                               [self = shared_from_this()](boost::beast::error_code ec, std::size_t) { self->Sent(ec); });
    }

    void Sent(boost::beast::error_code ec) {
      sending = false;
      onWire.clear();
      if (ec && !failed) {
        failed = ec;
        // A peer we cannot write to is gone: the pending read ends, and the connection with it.
        boost::beast::error_code ignored;
        socket.close(ignored);
      }
      // Frames that gathered meanwhile go out now, before the held write goes on.
      if (!failed && !gathering.empty()) Flush();
      if (waiting && (failed || gathering.size() <= kHeld)) {
        auto w = std::move(waiting);
        w->Complete(failed);
      }
      if (drained && (failed || (!sending && gathering.empty()))) {
        auto d = std::move(drained);
        d->Complete(failed);
      }
    }

    Socket socket;
    std::string gathering;
    std::string onWire;
    bool sending = false;
    bool flushPosted = false;
    boost::beast::error_code failed;
    std::unique_ptr<Pending> waiting;
    std::unique_ptr<Pending> drained;
  };

  std::shared_ptr<State> state_;
};

// The WebSocket layer's closing step: what is gathered goes out first, then the socket's own.
template <class Handler>
void async_teardown(boost::beast::role_type role, CoalescingSocket& s, Handler&& handler) {
  s.AfterSent([role, &socket = s.socket(), h = std::forward<Handler>(handler)]() mutable {
    boost::beast::websocket::async_teardown(role, socket, std::move(h));
  });
}

// What the WebSocket layer calls on a timeout: the socket goes at once.
inline void beast_close_socket(CoalescingSocket& s) {
  boost::beast::error_code ignored;
  s.socket().close(ignored);
}

inline void teardown(boost::beast::role_type role, CoalescingSocket& s, boost::beast::error_code& ec) {
  boost::beast::websocket::teardown(role, s.socket(), ec);
}

}  // namespace realtime
