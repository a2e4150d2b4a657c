// Address splitting of settings URLs.
#include "engine/net/socketio/Address.h"

#include <gtest/gtest.h>

namespace engine::socketio {
namespace {

TEST(SocketAddress, SplitsUrls) {
  struct Case {
    const char* url;
    bool tls;
    const char* host;
    const char* port;
    // Carries the port when it is not the scheme's default ("h:8443", but plain "h" for port 80)
    // and keeps the IPv6 brackets that `host` drops.
    const char* hostHeader;
    const char* target;
  };
  const Case cases[] = {
      {"http://127.0.0.1:3000", false, "127.0.0.1", "3000", "127.0.0.1:3000", "/mgpio/?EIO=4&transport=websocket"},
      {"https://rt.example.test", true, "rt.example.test", "443", "rt.example.test", "/mgpio/?EIO=4&transport=websocket"},
      {"WSS://h:8443/", true, "h", "8443", "h:8443", "/mgpio/?EIO=4&transport=websocket"},
      {"ws://h/base/", false, "h", "80", "h", "/base/mgpio/?EIO=4&transport=websocket"},
      {"http://[::1]:9000?x=1", false, "::1", "9000", "[::1]:9000", "/mgpio/?EIO=4&transport=websocket"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto a = ParseAddress(c.url, "/mgpio/", "EIO=4&transport=websocket");
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->tls, c.tls);
    EXPECT_EQ(a->host, c.host);
    EXPECT_EQ(a->port, c.port);
    EXPECT_EQ(a->hostHeader, c.hostHeader);
    EXPECT_EQ(a->target, c.target);
  }
}

// Ports 0 and 65536 sit just outside the accepted range of 1 to 65535.
TEST(SocketAddress, RefusesBadUrls) {
  const char* cases[] = {"", "ftp://h", "http://", "http://:80", "http://h:0", "http://h:65536", "http://h:12x",
                         "http://u:p@h", "http://h /x", "http://[::1", "http://[zz]:1", "http://h\r\n:1"};
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    EXPECT_FALSE(ParseAddress(c, "/mgpio/", "EIO=4").has_value());
  }
}

// IPv6 is given without brackets, the form ParseAddress leaves in `host`.
TEST(SocketAddress, KnowsIpLiterals) {
  EXPECT_TRUE(IsIpLiteral("127.0.0.1"));
  EXPECT_TRUE(IsIpLiteral("::1"));
  EXPECT_FALSE(IsIpLiteral("localhost"));
}

}  // namespace
}  // namespace engine::socketio
