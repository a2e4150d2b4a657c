// Bounds of the service under abuse: connections in all and per address, seats per player,
// relay bytes per room, pictures per day. Each attack gets a clear refusal while the service
// goes on answering everyone else.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <gtest/gtest.h>
#include <SQLiteCpp/Database.h>

#include "ServerKit.h"
#include "testsupport/ChildProcess.h"

namespace {

using kit::json;
using kit::Reply;
namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

// A TCP connection from a chosen loopback address (all of 127/8 reaches a 127.0.0.1 listener).
class RawConn {
 public:
  RawConn(const std::string& from, std::uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0;
    timeval tv{10, 0};  // a bound, not a measure: a refused connection closes at once
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  }
  ~RawConn() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawConn(const RawConn&) = delete;
  RawConn& operator=(const RawConn&) = delete;

  // Sends a health request and reads the answer: true when the service answered it.
  bool Served() {
    if (!connected_) return false;
    const std::string req = "GET /health HTTP/1.1\r\nHost: x\r\n\r\n";
    if (::send(fd_, req.data(), req.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(req.size())) return false;
    char buf[512];
    const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    return n > 0 && std::string(buf, static_cast<std::size_t>(n)).find("200 OK") != std::string::npos;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

// Tries `attempt` until it holds, for a bounded number of rounds (the service notices closed
// sockets a little later).
template <class F>
bool Eventually(F attempt) {
  for (int i = 0; i < 100; ++i) {
    if (attempt()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// A Socket.IO peer speaking the frames by hand, from a chosen loopback address.
class Peer {
 public:
  Peer(std::uint16_t port, const std::string& from = "127.0.0.1") : ws_(io_) {
    auto& sock = beast::get_lowest_layer(ws_);
    sock.open(tcp::v4());
    sock.bind(tcp::endpoint(asio::ip::make_address(from), 0));
    sock.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    sock.set_option(tcp::no_delay(true));
    ws_.handshake("127.0.0.1", "/mgpio/?EIO=4&transport=websocket");
    Read();  // open packet
    Send("40");
    while (Read().rfind("40", 0) != 0) {
    }
  }
  void Send(const std::string& text) {
    ws_.text(true);
    ws_.write(asio::buffer(text));
  }
  // The next frame; answers heartbeats on the way.
  std::string Read() {
    for (;;) {
      beast::flat_buffer buf;
      ws_.read(buf);
      std::string text = beast::buffers_to_string(buf.data());
      if (text == "2") {
        Send("3");
        continue;
      }
      return text;
    }
  }
  // Emits an event with an acknowledgement id and returns the acknowledgement's body.
  json Call(const std::string& ev, const json& payload) {
    const int id = ++lastAck_;
    Send("42" + std::to_string(id) + json::array({ev, payload}).dump());
    const std::string prefix = "43" + std::to_string(id);
    for (;;) {
      const std::string frame = Read();
      if (frame.rfind(prefix, 0) == 0) return json::parse(frame.substr(prefix.size())).at(0);
      Seen(frame);
    }
  }
  // Room messages read while waiting for an answer, by "ev".
  std::vector<std::string> seen;

 private:
  void Seen(const std::string& frame) {
    if (frame.rfind("42[", 0) != 0) return;
    auto j = json::parse(frame.substr(2), nullptr, false);
    if (j.is_array() && j.size() == 2 && j[1].is_object()) seen.push_back(j[1].value("ev", ""));
  }
  asio::io_context io_;
  beast::websocket::stream<tcp::socket> ws_;
  int lastAck_ = 0;
};

json JoinPayload(const kit::Player& p, const std::string& lobby, int maxp = 2) {
  return {{"userId", p.id}, {"lobbyId", lobby}, {"maxp", maxp}, {"token", p.token}, {"name", "P"},
          {"balance", "10"}, {"avtar", 0}, {"PPicture", ""}};
}

server::Settings Limits() {
  server::Settings s = kit::Running::QuickSettings();
  s.maxConnections = 6;
  s.maxConnectionsPerAddress = 3;
  return s;
}

TEST(ServerLimits, ConnectionsOverTheLimitsAreClosedAtTheDoorWhileOthersAreServed) {
  kit::Running s(true, false, Limits());
  const auto port = s.service().port();
  std::vector<std::unique_ptr<RawConn>> held;
  for (int i = 0; i < 3; ++i) held.push_back(std::make_unique<RawConn>("127.0.0.2", port));
  ASSERT_TRUE(held.front()->Served());

  RawConn overAddress("127.0.0.2", port);
  EXPECT_FALSE(overAddress.Served()) << "a fourth connection from one address is closed";
  EXPECT_TRUE(RawConn("127.0.0.1", port).Served()) << "another address is still served";

  // The total: three more from a third address fill it; the next is closed whatever its address.
  std::vector<std::unique_ptr<RawConn>> more;
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(Eventually([&] {
      more.push_back(std::make_unique<RawConn>("127.0.0.3", port));
      if (more.back()->Served()) return true;
      more.pop_back();
      return false;
    }));
  }
  RawConn overTotal("127.0.0.4", port);
  EXPECT_FALSE(overTotal.Served());

  // A closed connection gives its place back.
  held.pop_back();
  EXPECT_TRUE(Eventually([&] { return RawConn("127.0.0.2", port).Served(); }));
}

TEST(ServerLimits, AnIdleSocketIoConnectionWithoutTokenStaysWithinTheAddressLimit) {
  kit::Running s(true, false, Limits());
  const auto port = s.service().port();
  Peer first(port, "127.0.0.2");
  Peer second(port, "127.0.0.2");
  Peer third(port, "127.0.0.2");
  EXPECT_FALSE(RawConn("127.0.0.2", port).Served()) << "WebSocket connections count against the address too";
  // The tokenless lobby connections are still served.
  EXPECT_EQ(first.Call("leave", {{"room", ""}}), json({{"ok", true}}));
  EXPECT_EQ(third.Call("leave", {{"room", ""}}), json({{"ok", true}}));
  EXPECT_EQ(s.client().Get("/health").status, 200);
}

// Reads must not queue behind writes: while another process holds the file's write lock (a long
// write, an operator's session), a balancer's health probe and a phone's lobby reads are answered
// at once. Each waited the 5 s busy time and failed when it opened a write of its own.
TEST(ServerLimits, HealthAndLobbyReadsAnswerWhileAnotherWriterHoldsTheStore) {
  kit::Running s(true, true);
  const kit::Player p = s.SignUp("919812345699");
  SQLite::Database other(s.dbFile().string(), SQLite::OPEN_READWRITE);
  other.exec("BEGIN IMMEDIATE");
  std::vector<std::pair<std::string, kit::Reply>> answers;
  answers.emplace_back("/health", s.client().Get("/health"));
  for (const char* path : {"players/profile", "players/tournaments", "players/banners", "players/pollList",
                           "players/couponlist/bonus", "players/ticket", "players/page", "notifications/player",
                           "players/winnertop", "players/winnerfeed", "players/versionlist", "games/leaderboard"})
    answers.emplace_back(path, s.client().Get(std::string("/api/v1/") + path, p.token));
  // A token whose renewal is due: the renewal cannot be written now, the read is answered all the same.
  other.exec("ROLLBACK");
  other.exec("UPDATE tokens SET expires_at = expires_at - 2 * 86400000");
  other.exec("BEGIN IMMEDIATE");
  answers.emplace_back("profile, renewal due", s.client().Get("/api/v1/players/profile", p.token));
  other.exec("ROLLBACK");
  for (const auto& [path, reply] : answers) {
    EXPECT_EQ(reply.status, 200) << path << ": " << reply.body;
    EXPECT_FALSE(reply.j.is_null()) << path;
  }
  EXPECT_EQ(answers.front().second.j.value("status", ""), "ok");
  // Once the store is free again, the next read renews it.
  EXPECT_EQ(s.client().Get("/api/v1/players/profile", p.token).status, 200);
  SQLite::Database check(s.dbFile().string(), SQLite::OPEN_READONLY);
  EXPECT_EQ(check.execAndGet("SELECT COUNT(*) FROM tokens WHERE expires_at < " +
                             std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::system_clock::now().time_since_epoch())
                                                .count() +
                                            86400000LL * 29))
                .getInt(),
            0)
      << "renewed";
}

TEST(ServerLimits, OnePlayerHoldsNoMoreSeatsThanAllowedOverAllItsConnections) {
  server::Settings settings = kit::Running::QuickSettings();
  settings.maxRoomsPerPlayer = 2;
  kit::Running s(true, false, settings);
  const kit::Player p = s.SignUp("919812345601");
  const auto port = s.service().port();
  Peer one(port);
  Peer two(port);
  EXPECT_EQ(one.Call("join", JoinPayload(p, "lobby-a")).value("ok", false), true);
  EXPECT_EQ(one.Call("join", JoinPayload(p, "lobby-b")).value("ok", false), true);
  const json refused = two.Call("join", JoinPayload(p, "lobby-c"));
  EXPECT_EQ(refused, json({{"ok", false}, {"error", "too many rooms"}}));
  // Another player is not held back by it, and a seat given up is a seat to take again.
  const kit::Player q = s.SignUp("919812345602");
  EXPECT_EQ(two.Call("join", JoinPayload(q, "lobby-c")).value("ok", false), true);
  EXPECT_EQ(one.Call("leave", {{"room", ""}}), json({{"ok", true}}));
  EXPECT_EQ(two.Call("join", JoinPayload(p, "lobby-c")).value("ok", false), true);
}

TEST(ServerLimits, ARoomPastItsWaitTakesNoNewcomer) {
  kit::Running s(true, false, kit::Running::QuickSettings(), /*waitSeconds=*/1);
  const kit::Player early = s.SignUp("919812345621");
  const kit::Player late = s.SignUp("919812345622");
  const kit::Player later = s.SignUp("919812345623");
  const auto port = s.service().port();
  Peer one(port);
  Peer two(port);
  Peer three(port);
  const std::string first = one.Call("join", JoinPayload(early, "lobby-late")).at("room");
  // The first room's wait runs out: a newcomer then could not pay and could never win there.
  std::this_thread::sleep_for(std::chrono::milliseconds(1300));
  const json joined = two.Call("join", JoinPayload(late, "lobby-late"));
  ASSERT_EQ(joined.value("ok", false), true) << joined;
  EXPECT_NE(joined.at("room"), first) << "the newcomer gets a room of its own";
  EXPECT_EQ(three.Call("join", JoinPayload(later, "lobby-late")).at("room"), joined.at("room"))
      << "which takes the next newcomer while its own wait lasts";
  const json rows = kit::QueryRows(s.dbFile(), "SELECT COUNT(*) FROM seats WHERE room_id = '" + first + "'");
  EXPECT_EQ(rows[0][0], 1) << "the first room kept its one seat";
}

TEST(ServerLimits, AFloodOfRelaysIsRefusedAndTheSlowReaderStaysInTheMatch) {
  kit::Running s;
  const kit::Player a = s.SignUp("919812345611");
  const kit::Player b = s.SignUp("919812345612");
  const auto port = s.service().port();
  Peer sender(port);
  Peer reader(port);
  const json joinedA = sender.Call("join", JoinPayload(a, "lobby-flood"));
  const std::string room = joinedA.at("room");
  ASSERT_EQ(reader.Call("join", JoinPayload(b, "lobby-flood")).at("room"), room);

  // 9 MB of relays while the other side reads nothing: past its 8 MiB queue had they all gone
  // out. Paced under the message rate limit, which is not what this is about.
  const std::string blob(14 * 1024, 'x');
  int forwarded = 0;
  int refused = 0;
  for (int i = 0; i < 650; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    const json ack = sender.Call("sendToRoom", {{"room", room}, {"ev", "flood"}, {"data", {{"b", blob}}}});
    if (ack.value("ok", false)) ++forwarded;
    else if (ack.value("error", "") == "room byte rate over the limit") ++refused;
  }
  EXPECT_GT(refused, 400);
  EXPECT_GT(forwarded, 0) << "the burst allowance lets ordinary traffic through";

  // The reader is still seated and served: its own relay reaches the sender.
  EXPECT_EQ(reader.Call("sendToRoom", {{"room", room}, {"ev", "hello"}, {"data", json::object()}}), json({{"ok", true}}));
  EXPECT_EQ(sender.Call("leave", {{"room", room}}), json({{"ok", true}}));
  EXPECT_NE(std::find(sender.seen.begin(), sender.seen.end(), "hello"), sender.seen.end());
  EXPECT_EQ(std::count(reader.seen.begin(), reader.seen.end(), "disconnect"), 0);
}

TEST(ServerLimits, TicketPicturesAreCountedPerPlayerPerDay) {
  server::Settings settings = kit::Running::QuickSettings();
  settings.maxUploadsPerDay = 2;
  kit::Running s(true, false, settings);
  auto& c = s.client();
  const kit::Player p = s.SignUp("919812345621");
  const kit::Player q = s.SignUp("919812345622");
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(100, '\0');
  const kit::Fields fields{{"subject", "Payment"}, {"description", "Money not added"}};
  auto send = [&](const kit::Player& who) { return c.PostMultipart("/api/v1/players/ticket/add", fields, "a.png", png, who.token); };
  ASSERT_TRUE(send(p).success());
  ASSERT_TRUE(send(p).success());
  const Reply third = send(p);
  EXPECT_EQ(third.status, 200);
  EXPECT_FALSE(third.success());
  EXPECT_EQ(third.error(), "Too many pictures sent today, please try again tomorrow");
  EXPECT_TRUE(c.PostForm("/api/v1/players/ticket/add", fields, p.token).success()) << "a ticket without a picture still goes";
  EXPECT_TRUE(send(q).success()) << "another player has a count of their own";
  s.Advance(24LL * 3600 * 1000 + 1000);
  EXPECT_TRUE(send(p).success()) << "a day later the count starts again";
}

TEST(ServerLimits, MoreConnectionsThanTheFileLimitAreRefusedAtTheDoorWithoutALogFlood) {
  const auto log = std::filesystem::temp_directory_path() / ("vantrelo-limits-" + std::to_string(::getpid()) + ".log");
  testsupport::ChildServer server({"/bin/sh", "-c", "ulimit -n 200 && exec \"$0\" --db :memory: --port 0 2>\"$1\"",
                                   VANTRELO_SERVER_BIN, log.string()},
                                  "vantrelo-server listening on 127.0.0.1:");
  const auto port = static_cast<std::uint16_t>(server.port());
  {
    std::vector<std::unique_ptr<RawConn>> flood;
    for (int i = 0; i < 300; ++i) flood.push_back(std::make_unique<RawConn>("127.0.0.2", port));
    EXPECT_TRUE(Eventually([&] { return RawConn("127.0.0.1", port).Served(); })) << "another address is served";
  }
  EXPECT_TRUE(Eventually([&] { return RawConn("127.0.0.2", port).Served(); })) << "the flood's places come back";
  EXPECT_TRUE(server.running());
  server.Kill();
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  std::size_t failures = 0;
  for (auto at = all.find("accept failed"); at != std::string::npos; at = all.find("accept failed", at + 1)) ++failures;
  EXPECT_LE(failures, 1u) << all.substr(0, 2000);
  std::filesystem::remove(log);
}

TEST(ServerLimits, PinHashesWaitOnTheirOwnBoundedPoolAndTheRestIsServed) {
  server::Settings settings = kit::Running::QuickSettings();
  settings.pinHashMinimal = false;  // the real cost, which is what floods the threads
  settings.slowThreads = 1;
  settings.slowPerAddress = 2;
  kit::Running s(true, false, settings);
  kit::Player p = s.SignUp("919812345631");
  // A PIN is set with a token a fresh code made: sign in by code once more.
  s.Advance(31 * 1000);
  ASSERT_TRUE(s.client().PostJson("/api/v1/auth/player/register", {{"phone", p.phone}, {"deviceToken", "d"}}).success());
  p.token = s.client()
                .PostJson("/api/v1/auth/player/verify", {{"phone", p.phone}, {"code", s.CodeFor(p.phone)}, {"deviceToken", "d"}})
                .j.at("token");
  std::atomic<int> done{0}, busy{0}, spent{0}, other{0};
  std::vector<std::thread> loops;
  for (int i = 0; i < 16; ++i) {
    loops.emplace_back([&] {
      const Reply r = kit::Client(s.client().base()).PostJson("/api/v1/players/pin", {{"pin", "4321"}}, p.token);
      if (r.success()) ++done;
      else if (r.status == 200 && r.error() == "The service is busy, please try again in a moment") ++busy;
      else if (r.error() == "Please verify your number with a new code to set the PIN") ++spent;  // one PIN per code
      else ++other;
    });
  }
  // Served meanwhile, by the I/O threads the hashes no longer hold.
  EXPECT_TRUE(s.client().Get("/api/v1/players/profile", p.token).success());
  for (auto& t : loops) t.join();
  EXPECT_GE(done.load(), 1);
  EXPECT_GE(busy.load(), 1) << "more than the pool takes from one address is refused at once";
  EXPECT_EQ(other.load(), 0);
  EXPECT_EQ(done.load(), 1);
  EXPECT_EQ(done + busy + spent, 16);
}

TEST(ServerLimits, ABlockedPlayersTokensStopWorkingInBothHalves) {
  kit::Running s;
  const kit::Player p = s.SignUp("919812345641");
  Peer peer(s.service().port());
  ASSERT_EQ(peer.Call("associateUserId", {{"userId", p.id}, {"token", p.token}}), json({{"ok", true}}));
  {
    SQLite::Database admin(s.dbFile().string(), SQLite::OPEN_READWRITE);
    admin.setBusyTimeout(5000);
    admin.exec("UPDATE players SET status = 'blocked' WHERE id = '" + p.id + "'");
  }
  EXPECT_EQ(s.client().Get("/api/v1/players/profile", p.token).status, 403);
  EXPECT_EQ(peer.Call("join", JoinPayload(p, "lobby-blocked")), json({{"ok", false}, {"error", "bad token"}}));
  EXPECT_EQ(peer.Call("associateUserId", {{"userId", p.id}, {"token", p.token}}), json({{"ok", false}, {"error", "bad token"}}));
}

TEST(ServerLimits, TicketPicturesAreSeenOnlyByTheirOwnerAndSupport) {
  kit::Running s(true, true);
  auto& c = s.client();
  const kit::Player owner = s.SignUp("919812345651");
  const kit::Player stranger = s.SignUp("919812345652");
  const kit::Player support = s.SignUp("919812345653");
  {
    SQLite::Database admin(s.dbFile().string(), SQLite::OPEN_READWRITE);
    admin.setBusyTimeout(5000);
    admin.exec("UPDATE players SET role = 'support' WHERE id = '" + support.id + "'");
  }
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "private";
  const Reply added = c.PostMultipart("/api/v1/players/ticket/add", {{"subject", "Help"}, {"description", "See picture"}},
                                      "a.png", png, owner.token);
  ASSERT_TRUE(added.success()) << added.body;
  const std::string path = "/api/v1/files/" + added.data().at("file").get<std::string>();
  EXPECT_EQ(c.Get(path, owner.token).body, png);
  EXPECT_EQ(c.Get(path, support.token).body, png);
  EXPECT_EQ(c.Get(path, stranger.token).status, 404);
  EXPECT_EQ(c.Get(path).status, 404) << "knowing the name is not enough";
  // The seeded pictures stay public.
  EXPECT_EQ(c.Get("/api/v1/files/bot1.png").status, 200);
}

TEST(ServerLimits, OutsideInputNeverWritesALineOfItsOwnIntoTheLog) {
  kit::Running s;
  Peer peer(s.service().port());
  testing::internal::CaptureStderr();
  const json refused = peer.Call("associateUserId", {{"userId", "u1\n2026-12-24T00:00:00.000Z INFO forged"}, {"token", "x"}});
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(refused.value("ok", true), false);
  EXPECT_NE(log.find("u1\\x0a2026-12-24T00:00:00.000Z INFO forged"), std::string::npos) << log;
  EXPECT_EQ(log.find("\n2026-12-24T00:00:00.000Z INFO forged"), std::string::npos) << log;
}

}  // namespace
