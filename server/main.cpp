// vantrelo-server: the reference service on one port until SIGINT or SIGTERM, or drained (SIGUSR1).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "server/Service.h"

namespace {

int Fail(const std::string& message) {
  std::cerr << "vantrelo-server: " << message << "\n(see --help)\n";
  return 2;
}

// A deployment's own value from the environment, or `fallback`.
std::string FromEnv(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
  server::ServiceDef def;
  // The environment first, the command line over it (a PostgreSQL password stays out of both:
  // libpq reads PGPASSWORD or ~/.pgpass).
  def.dbPath = FromEnv("VANTRELO_DB", "vantrelo.db");
  def.host = FromEnv("VANTRELO_HOST", def.host);
  std::string settingsFile = FromEnv("VANTRELO_SETTINGS", "");
  std::string redis = FromEnv("VANTRELO_REDIS", ""), node = FromEnv("VANTRELO_NODE", "");  // over the settings file's
  std::string portText = FromEnv("VANTRELO_PORT", "8080");
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) return nullptr;
      (void)name;
      return argv[++i];
    };
    if (arg == "--help" || arg == "-h") {
      std::cout << server::Service::Usage();
      return 0;
    } else if (arg == "--sandbox") {
      def.sandbox = true;
    } else if (arg == "--seed") {
      def.seed = true;
    } else if (arg == "--redis" || arg == "--node") {
      const char* v = value(arg.c_str());
      if (!v) return Fail(arg + " needs a value");
      (arg == "--redis" ? redis : node) = v;
    } else if (arg == "--db" || arg == "--port" || arg == "--host" || arg == "--wait-seconds" || arg == "--settings") {
      const char* v = value(arg.c_str());
      if (!v) return Fail(arg + " needs a value");
      try {
        if (arg == "--db") def.dbPath = v;
        else if (arg == "--host") def.host = v;
        else if (arg == "--settings") settingsFile = v;
        else if (arg == "--port") portText = v;
        else {
          const int seconds = std::stoi(v);
          if (seconds < 1 || seconds > 3600) return Fail("--wait-seconds must be 1 to 3600");
          def.waitSecondsOverride = seconds;
        }
      } catch (const std::exception&) {
        return Fail(arg + " needs a number");
      }
    } else {
      return Fail("unknown option " + arg);
    }
  }

  try {
    std::size_t used = 0;
    const int port = std::stoi(portText, &used);
    if (used != portText.size() || port < 0 || port > 65535) return Fail("--port must be 0 to 65535");
    def.port = static_cast<std::uint16_t>(port);
  } catch (const std::exception&) {
    return Fail("--port must be 0 to 65535");
  }

  // Signals are taken synchronously by this thread; the I/O threads never see them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  try {
    if (!settingsFile.empty()) def.settings = server::LoadSettingsFile(settingsFile);
    if (!redis.empty()) def.settings.redis = redis;
    if (!node.empty()) def.settings.nodeId = node;
    server::Service service(def);
    service.Start();
    std::printf("vantrelo-server listening on %s:%u\n", def.host.c_str(), static_cast<unsigned>(service.port()));
    std::fflush(stdout);
    // SIGUSR1 drains: the node stops once its seated players' matches are over (or at once on
    // SIGINT/SIGTERM, which stop it as they always do).
    const timespec tick{0, 200 * 1000 * 1000};
    for (;;) {
      const int sig = sigtimedwait(&signals, nullptr, &tick);
      if (sig == SIGUSR1) {
        service.Drain();
      } else if (sig == SIGINT || sig == SIGTERM) {
        std::fprintf(stderr, "vantrelo-server: stopping (signal %d)\n", sig);
        break;
      }
      if (service.draining() && service.SeatsHeld() == 0) {
        std::fprintf(stderr, "vantrelo-server: drained, stopping\n");
        break;
      }
    }
    service.Stop();
  } catch (const std::exception& e) {
    std::cerr << "vantrelo-server: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
