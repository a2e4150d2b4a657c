// Sign-in against guessing: PIN locks per account and per address that grow, a fresh code
// that lifts its account's lock, setting a PIN only just after a code, code requests bounded
// per address and device. The owners of the accounts under attack still get in.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ServerKit.h"

namespace {

using kit::json;
using kit::Reply;

constexpr std::int64_t kMinuteMs = 60 * 1000;

// A JSON post from a chosen loopback address (all of 127/8 reaches the 127.0.0.1 listener).
Reply PostFrom(const std::string& from, std::uint16_t port, const std::string& path, const json& body) {
  Reply out;
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  inet_pton(AF_INET, from.c_str(), &local.sin_addr);
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(port);
  inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
  timeval tv{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
      ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0) {
    const std::string text = body.dump();
    const std::string req = "POST " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Type: application/json\r\n"
                            "Content-Length: " + std::to_string(text.size()) + "\r\n\r\n" + text;
    ::send(fd, req.data(), req.size(), MSG_NOSIGNAL);
    std::string all;
    char buf[4096];
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) all.append(buf, static_cast<std::size_t>(n));
    if (all.rfind("HTTP/1.1 ", 0) == 0) out.status = std::atol(all.c_str() + 9);
    const auto split = all.find("\r\n\r\n");
    if (split != std::string::npos) out.body = all.substr(split + 4);
    out.j = json::parse(out.body, nullptr, false);
  }
  ::close(fd);
  return out;
}

json CheckPin(const std::string& playerId, const std::string& pin) {
  return {{"pin", pin}, {"token", ""}, {"playerId", playerId}};
}

json Register(const std::string& phone, const std::string& device) {
  return {{"phone", phone}, {"deviceToken", device}, {"countryCode", "91"}, {"firebaseToken", "pqtrwvk"}};
}

// A fresh sign-in code for a known number, verified: the token it gives.
std::string FreshCode(kit::Running& s, const std::string& phone) {
  auto& c = s.client();
  const Reply reg = c.PostJson("/api/v1/auth/player/register", Register(phone, "dev-" + phone));
  if (!reg.success()) return "register: " + reg.body;
  const Reply ver = c.PostJson("/api/v1/auth/player/verify", {{"phone", phone}, {"code", s.CodeFor(phone)},
                                                               {"deviceType", "android"}, {"deviceToken", "dev-" + phone},
                                                               {"gamecode", "TeenPatti"}});
  return ver.success() ? ver.j.at("token").get<std::string>() : "verify: " + ver.body;
}

TEST(ServerGuessing, WrongPinsLockTheAccountLongerEachTimeAndAFreshCodeLiftsIt) {
  kit::Running s;
  auto& c = s.client();
  const kit::Player p = s.SignUp("919876500001", "2468");
  auto wrongFive = [&] {
    for (int i = 0; i < 5; ++i) EXPECT_EQ(c.PostJson("/api/v1/players/checkpin", CheckPin(p.id, "0000")).error(), "Invalid Pin");
  };
  const auto right = [&] { return c.PostJson("/api/v1/players/checkpin", CheckPin(p.id, "2468")); };

  wrongFive();
  EXPECT_EQ(right().error(), "Too many wrong PINs, try again in 15 min");
  s.Advance(16 * kMinuteMs);
  wrongFive();
  EXPECT_EQ(right().error(), "Too many wrong PINs, try again in 30 min") << "the second lock is longer";
  s.Advance(16 * kMinuteMs);
  EXPECT_FALSE(right().success()) << "still inside the longer lock";
  s.Advance(15 * kMinuteMs);
  ASSERT_TRUE(right().success());

  // Locked again; the owner's phone gets a code, which signs in and lifts the lock at once.
  wrongFive();
  EXPECT_FALSE(right().success());
  const std::string token = FreshCode(s, p.phone);
  ASSERT_EQ(token.size(), 64u) << token;
  const Reply back = right();
  EXPECT_TRUE(back.success()) << back.body;
}

TEST(ServerGuessing, AGuesserNamingANewDeviceForEveryTryGetsNoFreshTries) {
  // A device id in a PIN check is the caller's own word: whatever it names, the account's count
  // and the address's count go on.
  kit::Running s;
  auto& c = s.client();
  const kit::Player p = s.SignUp("919876500201", "4826");
  auto fromDevice = [&](const std::string& pin, int n) {
    json body = CheckPin(p.id, pin);
    body["deviceToken"] = "guesser-" + std::to_string(n);
    body["deviceId"] = "guesser-" + std::to_string(n);
    return c.PostJson("/api/v1/players/checkpin", body);
  };
  for (int n = 0; n < 5; ++n) EXPECT_EQ(fromDevice("0000", n).error(), "Invalid Pin") << n;
  EXPECT_EQ(fromDevice("4826", 99).error(), "Too many wrong PINs, try again in 15 min") << "a new device name is no new try";
  EXPECT_EQ(c.PostJson("/api/v1/players/checkpin", CheckPin(p.id, "4826")).error(), "Too many wrong PINs, try again in 15 min");
  // The owner's way back is the phone: a fresh code lifts the lock.
  ASSERT_EQ(FreshCode(s, p.phone).size(), 64u);
  EXPECT_TRUE(fromDevice("4826", 100).success());
}

TEST(ServerGuessing, OneAddressGuessingManyAccountsIsStoppedAndTheOwnersAreNot) {
  kit::Running s;
  std::vector<kit::Player> players;
  for (int i = 0; i < 5; ++i) players.push_back(s.SignUp("91987650001" + std::to_string(i), "1357"));
  const auto port = s.service().port();
  // Four wrong PINs on each of five accounts: under every account's limit, twenty from one address.
  for (const auto& p : players)
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(PostFrom("127.0.0.2", port, "/api/v1/players/checkpin", CheckPin(p.id, "9999")).error(), "Invalid Pin");
  const Reply stopped = PostFrom("127.0.0.2", port, "/api/v1/players/checkpin", CheckPin(players[0].id, "1357"));
  EXPECT_EQ(stopped.status, 200);
  EXPECT_EQ(stopped.error(), "Too many wrong PINs, try again in 15 min") << "the address is locked, even for a right PIN";
  // Unknown ids are guesses too.
  EXPECT_FALSE(PostFrom("127.0.0.2", port, "/api/v1/players/checkpin", CheckPin("nobody", "1357")).success());
  for (const auto& p : players) {
    const Reply owner = s.client().PostJson("/api/v1/players/checkpin", CheckPin(p.id, "1357"));
    EXPECT_TRUE(owner.success()) << "the owner, elsewhere, is not locked out: " << owner.body;
  }
}

TEST(ServerGuessing, SettingAPinNeedsAFreshCodeAndEndsTheOtherSessions) {
  kit::Running s;
  auto& c = s.client();
  const kit::Player p = s.SignUp("919876500101", "1111");
  const std::string signedIn = c.PostJson("/api/v1/players/checkpin", CheckPin(p.id, "1111")).j.at("token");
  const std::string stale = "Please verify your number with a new code to set the PIN";
  EXPECT_EQ(c.PostJson("/api/v1/players/pin", {{"pin", "2222"}}, signedIn).error(), stale) << "a PIN sign-in is not a code";
  EXPECT_EQ(c.PostJson("/api/v1/players/pin", {{"pin", "2222"}}, p.token).error(), stale) << "one PIN per code";

  const std::string late = FreshCode(s, p.phone);
  s.Advance(11 * kMinuteMs);
  EXPECT_EQ(c.PostJson("/api/v1/players/pin", {{"pin", "2222"}}, late).error(), stale) << "the code is too old now";

  const std::string fresh = FreshCode(s, p.phone);
  ASSERT_TRUE(c.PostJson("/api/v1/players/pin", {{"pin", "2222"}}, fresh).success());
  for (const std::string& old : {p.token, signedIn, late})
    EXPECT_EQ(c.Get("/api/v1/players/profile", old).status, 401) << "other sessions end with the old PIN";
  EXPECT_TRUE(c.Get("/api/v1/players/profile", fresh).success());
  EXPECT_FALSE(c.PostJson("/api/v1/players/checkpin", CheckPin(p.id, "1111")).success());
  EXPECT_TRUE(c.PostJson("/api/v1/players/checkpin", CheckPin(p.id, "2222")).success());
}

TEST(ServerGuessing, ATokenInUseLivesOnAndOneLeftUnusedForAMonthEnds) {
  kit::Running s;
  auto& c = s.client();
  const kit::Player p = s.SignUp("919876500201", "1212");
  // A second device signs in too, and is then put away.
  const std::string drawer = c.PostJson("/api/v1/players/checkpin", CheckPin(p.id, "1212")).j.at("token");
  ASSERT_TRUE(c.Get("/api/v1/players/profile", drawer).success());
  constexpr std::int64_t kDayMs = 24 * 60 * kMinuteMs;
  for (int week = 0; week < 8; ++week) {
    s.Advance(7 * kDayMs);
    ASSERT_TRUE(c.Get("/api/v1/players/profile", p.token).success()) << "week " << week << ": played every week";
  }
  const Reply unused = c.Get("/api/v1/players/profile", drawer);
  EXPECT_EQ(unused.status, 401);
  EXPECT_EQ(unused.error(), "Session expired");
  s.Advance(29 * kDayMs);
  EXPECT_TRUE(c.Get("/api/v1/players/profile", p.token).success()) << "29 days away";
  s.Advance(31 * kDayMs);
  EXPECT_EQ(c.Get("/api/v1/players/profile", p.token).status, 401) << "31 days away";
  EXPECT_TRUE(c.PostJson("/api/v1/players/checkpin", CheckPin(p.id, "1212")).success()) << "signing in again works";
}

TEST(ServerGuessing, CodeRequestsAreBoundedPerAddressAndDeviceAndCreateNoPlayers) {
  kit::Running s;
  auto& c = s.client();
  const auto port = s.service().port();
  const std::string tooMany = "Too many codes requested, try again later";
  // Many numbers from one address, each with a device of its own.
  for (int i = 0; i < 20; ++i)
    ASSERT_TRUE(c.PostJson("/api/v1/auth/player/register", Register("9190000000" + std::to_string(10 + i), "d" + std::to_string(i))).success());
  EXPECT_EQ(c.PostJson("/api/v1/auth/player/register", Register("919000000099", "d99")).error(), tooMany);
  // Many numbers from one device, each from an address of its own.
  for (int i = 0; i < 10; ++i) {
    const std::string from = "127.0.1." + std::to_string(i + 1);
    ASSERT_TRUE(PostFrom(from, port, "/api/v1/auth/player/register", Register("9191000000" + std::to_string(10 + i), "one")).success());
  }
  EXPECT_EQ(PostFrom("127.0.2.1", port, "/api/v1/auth/player/register", Register("919100000099", "one")).error(), tooMany);
  // Someone else is still sent a code.
  EXPECT_TRUE(PostFrom("127.0.2.2", port, "/api/v1/auth/player/register", Register("919200000001", "other")).success());
  EXPECT_EQ(kit::QueryInt(s.dbFile(), "SELECT COUNT(*) FROM players"), 0) << "a code request alone creates no player";
  s.Advance(61 * kMinuteMs);
  EXPECT_TRUE(c.PostJson("/api/v1/auth/player/register", Register("919000000099", "d99")).success()) << "an hour later";
}

}  // namespace
