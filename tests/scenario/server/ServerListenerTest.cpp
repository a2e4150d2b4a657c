// The HTTP listener's idle time on loopback, with raw sockets as peers: a silent or trickling
// peer is closed at its deadline, a connection in use lives on past many idle times, and a slow
// handler's time is not held against the peer.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

#include "core/WorkerPool.h"
#include "http/Listener.h"

namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using server::http::Request;
using server::http::Response;

// A listener as the service runs it (connections on contexts of one thread each, slow work on a
// pool), with an idle time of one second.
struct IdleRig {
  IdleRig() {
    for (int i = 0; i < 2; ++i) {
      contexts.push_back(std::make_unique<asio::io_context>(1));
      work.push_back(asio::make_work_guard(*contexts.back()));
    }
    server::http::ListenerDef def;
    def.idleSeconds = 1;
    def.sessionContext = [this]() -> asio::io_context& { return *contexts[next++ % contexts.size()]; };
    def.slowPool = &pool;
    def.isSlow = [](const Request& r) { return r.path == "/slow"; };
    def.busy = [] { return Response::Json({{"busy", true}}, 503); };
    listener = std::make_shared<server::http::Listener>(io, def, [](const Request& r) {
      if (r.path == "/slow") std::this_thread::sleep_for(1500ms);
      return Response::Json({{"path", r.path}});
    });
    listener->Start();
    threads.emplace_back([this] { io.run(); });
    for (auto& c : contexts) threads.emplace_back([c = c.get()] { c->run(); });
  }
  ~IdleRig() {
    listener->Stop();
    pool.Stop();
    work.clear();
    mainWork.reset();
    io.stop();
    for (auto& c : contexts) c->stop();
    for (auto& t : threads) t.join();
    // As the service does: the listener's close and the accept it ends run while the contexts
    // that accept's socket belongs to still live.
    io.restart();
    io.poll();
  }

  asio::io_context io;
  asio::executor_work_guard<asio::io_context::executor_type> mainWork = asio::make_work_guard(io);
  std::vector<std::unique_ptr<asio::io_context>> contexts;
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> work;
  std::size_t next = 0;
  server::WorkerPool pool{server::WorkerPoolDef{1, 4, 4}};
  std::shared_ptr<server::http::Listener> listener;
  std::vector<std::thread> threads;
};

// A blocking loopback peer that sends bytes as it likes and sees when the service hangs up.
class RawPeer {
 public:
  explicit RawPeer(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
  }
  ~RawPeer() { ::close(fd_); }
  RawPeer(const RawPeer&) = delete;
  RawPeer& operator=(const RawPeer&) = delete;

  bool connected() const { return connected_; }
  bool Send(const std::string& bytes) { return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size()); }
  // Reads until one whole answer (header and Content-Length body) is in; empty when the
  // connection ended or nothing came within `limit`.
  std::string Answer(std::chrono::milliseconds limit = 5000ms) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (true) {
      const auto end = in_.find("\r\n\r\n");
      if (end != std::string::npos) {
        const auto at = in_.find("Content-Length: ");
        const std::size_t length = at == std::string::npos ? 0 : std::stoul(in_.substr(at + 16));
        if (in_.size() >= end + 4 + length) {
          std::string whole = in_.substr(0, end + 4 + length);
          in_.erase(0, end + 4 + length);
          return whole;
        }
      }
      if (!Receive(until)) return {};
    }
  }
  // True when the service closed the connection within `limit` (what it sent before is read away).
  bool ClosedWithin(std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (Receive(until)) {
    }
    return ended_;
  }

 private:
  bool Receive(std::chrono::steady_clock::time_point until) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (ended_ || left.count() <= 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char chunk[4096];
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) {
      ended_ = true;
      return false;
    }
    in_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }

  int fd_;
  bool connected_ = false;
  bool ended_ = false;
  std::string in_;
};

std::string GetRequest(const std::string& path) { return "GET " + path + " HTTP/1.1\r\nHost: x\r\n\r\n"; }

TEST(ServerListener, SilentAndTricklingPeersAreClosedAtTheirIdleDeadline) {
  IdleRig rig;
  RawPeer silent(rig.listener->Port());
  RawPeer trickle(rig.listener->Port());
  ASSERT_TRUE(silent.connected() && trickle.connected());
  // A byte every 200 ms never finishes a header: the bytes must not move the deadline on.
  const std::string header = "GET /trickle HTTP/1.1\r\nHost: x\r\nX-Pad: aaaaaaaaaaaaaaaa\r\n\r\n";
  std::size_t sent = 0;
  const auto start = std::chrono::steady_clock::now();
  while (sent < header.size() && trickle.Send(header.substr(sent, 1))) {
    ++sent;
    if (trickle.ClosedWithin(200ms)) break;
  }
  EXPECT_LT(sent, header.size()) << "the trickling peer was served after "
                                 << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count()
                                 << " ms";
  EXPECT_TRUE(silent.ClosedWithin(3000ms));
}

TEST(ServerListener, AConnectionInUseLivesOnAndASlowAnswerIsNotHeldAgainstIt) {
  IdleRig rig;
  RawPeer peer(rig.listener->Port());
  ASSERT_TRUE(peer.connected());
  // Six requests 400 ms apart span well over the idle second, all on one connection.
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(peer.Send(GetRequest("/kept/" + std::to_string(i))));
    const std::string answer = peer.Answer();
    ASSERT_NE(answer.find("\"path\":\"/kept/" + std::to_string(i) + "\""), std::string::npos) << "request " << i << ": " << answer;
    std::this_thread::sleep_for(400ms);
  }
  // An answer that takes longer than the idle time on the slow pool still reaches the peer,
  // and the connection serves the next request.
  ASSERT_TRUE(peer.Send(GetRequest("/slow")));
  EXPECT_NE(peer.Answer().find("\"path\":\"/slow\""), std::string::npos);
  ASSERT_TRUE(peer.Send(GetRequest("/after")));
  EXPECT_NE(peer.Answer().find("\"path\":\"/after\""), std::string::npos);
  // Left silent, it is closed in the end.
  EXPECT_TRUE(peer.ClosedWithin(3000ms));
}

}  // namespace
