// Test and benchmark host of the real-time server alone, on 127.0.0.1: a bare HTTP listener
// that hands "/mgpio/" upgrades over, plus a "/notify" endpoint to push player notices.
// Tokens are accepted when they read "token-" followed by the user id. With --redis-port P
// --node NAME it is one of several hosts sharing rooms through the Redis server on port P.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>

#include "LoopbackListener.h"
#include "realtime/Cluster.h"
#include "realtime/RealtimeServer.h"

namespace net = boost::asio;

namespace {

struct Options {
  unsigned short port = 0;
  int threads = 2;
  realtime::Config config;
  bool quiet = false;
  std::string redisHost;  // several nodes sharing rooms through Redis; empty: alone
  int redisPort = 0;
  std::string node;
};

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto next = [&]() -> long long {
      if (i + 1 >= argc) {
        std::cerr << "missing value for " << arg << "\n";
        std::exit(2);
      }
      return std::atoll(argv[++i]);
    };
    if (arg == "--port") o.port = static_cast<unsigned short>(next());
    else if (arg == "--threads") o.threads = static_cast<int>(next());
    else if (arg == "--io-threads") o.config.ioThreads = static_cast<int>(next());
    else if (arg == "--ping-interval") o.config.pingInterval = std::chrono::milliseconds(next());
    else if (arg == "--ping-timeout") o.config.pingTimeout = std::chrono::milliseconds(next());
    else if (arg == "--connect-timeout") o.config.connectTimeout = std::chrono::milliseconds(next());
    else if (arg == "--rate") o.config.messagesPerSecond = static_cast<double>(next());
    else if (arg == "--burst") o.config.messageBurst = static_cast<double>(next());
    else if (arg == "--relay-bytes") o.config.relayBytesPerSecond = static_cast<std::size_t>(next());
    else if (arg == "--rooms") o.config.roomsPerConnection = static_cast<int>(next());
    else if (arg == "--max-payload") o.config.maxPayload = static_cast<std::size_t>(next());
    else if (arg == "--wait-seconds") o.config.waitSecondsOverride = static_cast<int>(next());
    else if (arg == "--quiet") o.quiet = true;
    else if (arg == "--redis-port") o.redisHost = "127.0.0.1", o.redisPort = static_cast<int>(next());
    else if (arg == "--node" && i + 1 < argc) o.node = argv[++i];
    else {
      std::cerr << "unknown option " << arg << "\n";
      std::exit(2);
    }
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  Options options = ParseOptions(argc, argv);
  net::io_context ioc;

  realtime::Hooks hooks;
  hooks.checkToken = [](const std::string& userId, const std::string& token) { return token == "token-" + userId; };
  hooks.waitingSeconds = [](const std::string&) { return 30; };
  if (!options.quiet) hooks.log = [](std::string_view line) { std::cerr << "realtime: " << line << "\n"; };
  std::shared_ptr<realtime::Cluster> cluster;
  if (!options.redisHost.empty()) cluster = realtime::ConnectRedisCluster(options.redisHost, options.redisPort, options.node);
  realtime::RealtimeServer server(ioc, options.config, hooks, cluster);

  realtime::LoopbackListener listener(ioc, server, options.port);

  net::signal_set signals(ioc, SIGINT, SIGTERM);
  net::steady_timer grace(ioc);
  // Peers get a moment to see their close frames, then we go regardless.
  auto stop = [&] {
    listener.Stop();
    server.Shutdown();
    signals.cancel();
    grace.expires_after(std::chrono::milliseconds(500));
    grace.async_wait([&](const boost::system::error_code&) { ioc.stop(); });
  };
  signals.async_wait([&](const boost::system::error_code&, int) { stop(); });
  // The parent closing our stdin ends us too, so a crashed test leaves nothing behind.
  std::thread stdinWatch([&] {
    char c;
    while (::read(0, &c, 1) > 0) {
    }
    net::post(ioc, stop);
  });
  stdinWatch.detach();

  std::cout << "realtime-loopback-host listening on 127.0.0.1:" << listener.port() << std::endl;

  std::vector<std::thread> pool;
  for (int i = 1; i < options.threads; ++i) pool.emplace_back([&] { ioc.run(); });
  ioc.run();
  for (auto& t : pool) t.join();
  return 0;
}
