// A member that stops reading: what waits for it is bounded, it is dropped once that is past,
// and the sender in its room keeps relaying.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>

#include "LoopbackListener.h"
#include "RawPeer.h"
#include "realtime/RealtimeServer.h"

namespace realtime::test {
namespace {

// A client frame: text, masked as a client must.
std::string MaskedText(const std::string& payload) {
  std::string frame(1, static_cast<char>(0x81));
  const unsigned char mask[4] = {0x12, 0x34, 0x56, 0x78};
  if (payload.size() < 126) {
    frame += static_cast<char>(0x80 | payload.size());
  } else {
    frame += static_cast<char>(0x80 | 126);
    frame += static_cast<char>((payload.size() >> 8) & 0xFF);
    frame += static_cast<char>(payload.size() & 0xFF);
  }
  frame.append(reinterpret_cast<const char*>(mask), 4);
  for (std::size_t i = 0; i < payload.size(); ++i) frame += static_cast<char>(payload[i] ^ mask[i % 4]);
  return frame;
}

// A peer on a bare socket with a tiny receive buffer, which joins and then never reads.
class StalledPeer {
 public:
  explicit StalledPeer(unsigned short port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    const int small = 4096;
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    const timeval wait{10, 0};  // bounds every read of the test
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~StalledPeer() { ::close(fd_); }

  bool Join() {
    if (!connected_) return false;
    Send(
        "GET /mgpio/?EIO=4&transport=websocket HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
        "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    std::string head;
    char c;
    while (head.find("\r\n\r\n") == std::string::npos && ::recv(fd_, &c, 1, 0) == 1) head += c;
    if (head.find(" 101 ") == std::string::npos) return false;
    Send(MaskedText("40"));
    Send(MaskedText(R"(42["join",{"userId":"slow","lobbyId":"slow","maxp":2,"token":"token-slow"}])"));
    return true;
  }

  // Reads what is there until the server ends the connection; false when it never does.
  bool DroppedWithinReads() {
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n == 0) return true;
      if (n < 0) return errno == ECONNRESET;
    }
  }

 private:
  void Send(const std::string& bytes) { ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size())); }
  int fd_;
  bool connected_ = false;
};

TEST(SlowReader, IsDroppedOnceItsBacklogPassesTheLimitWhileTheSenderRelaysOn) {
  Config config;
  config.messagesPerSecond = 0;
  config.relayBytesPerSecond = 0;  // the flood is the point here
  config.maxQueuedBytes = 256 * 1024;
  Hooks hooks;
  hooks.checkToken = [](const std::string& user, const std::string& token) { return token == "token-" + user; };
  boost::asio::io_context ioc;
  RealtimeServer server(ioc, config, hooks);
  LoopbackListener listener(ioc, server, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < 2; ++i) threads.emplace_back([&ioc] { ioc.run(); });

  {
    RawPeer sender(listener.port());
    ASSERT_TRUE(sender.Handshake());
    sender.Text(R"(42["join",{"userId":"fast","lobbyId":"slow","maxp":2,"token":"token-fast"}])");
    ASSERT_TRUE(sender.NextStartingWith("42[\"res\""));
    StalledPeer slow(listener.port());
    ASSERT_TRUE(slow.Join());
    auto list = sender.NextStartingWith(R"(42["res",{"ev":"join")");
    ASSERT_TRUE(list);
    const std::string room = wire::Json::parse(list->substr(2))[1]["data"]["roomName"].get<std::string>();

    // Far more than the limit and every socket buffer on the way can hold.
    const std::string blob(4000, 'x');
    constexpr int kFlood = 4000;
    for (int i = 0; i < kFlood; ++i) {
      sender.Text(R"(42["sendToRoom",{"room":")" + room + R"(","ev":"Flood","data":")" + blob + R"("}])");
    }
    // Our own copies come back in full (the relay to us never waited for the stalled one), and
    // somewhere among them the news that the stalled one's seat is given up.
    bool departed = false;
    for (int floods = 0; floods < kFlood;) {
      auto frame = sender.NextStartingWith(R"(42["res",{"ev":")");
      ASSERT_TRUE(frame) << floods;
      if (frame->rfind(R"(42["res",{"ev":"Flood")", 0) == 0) ++floods;
      if (frame->rfind(R"(42["res",{"ev":"disconnect")", 0) == 0) departed = true;
    }
    EXPECT_TRUE(slow.DroppedWithinReads());
    if (!departed) {
      EXPECT_TRUE(sender.NextStartingWith(R"(42["res",{"ev":"disconnect")"));
    }
    sender.Text(R"(42["sendToRoom",{"room":")" + room + R"(","ev":"Alive","data":1}])");
    EXPECT_TRUE(sender.NextStartingWith(R"(42["res",{"ev":"Alive")"));
  }
  listener.Stop();
  server.Shutdown();
  ioc.stop();
  for (auto& t : threads) t.join();
}

}  // namespace
}  // namespace realtime::test
