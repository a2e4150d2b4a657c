// Starting, using and stopping the tests' PostgreSQL server.
#include "testsupport/PostgresServer.h"

#include "ServerProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <glob.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <libpq-fe.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace testsupport {
namespace {

using detail::FreeLoopbackPort;
using detail::RunAs;
using detail::Spawn;
using detail::WaitExit;

// The newest installed server's program folder (Debian keeps them per major version).
std::string PostgresBinDir() {
  glob_t g{};
  std::string best;
  if (glob("/usr/lib/postgresql/*/bin/postgres", 0, nullptr, &g) == 0) {
    for (std::size_t i = 0; i < g.gl_pathc; ++i) {
      const std::string dir = std::filesystem::path(g.gl_pathv[i]).parent_path().string();
      // Reads the number after the fixed prefix, so ".../16/bin" gives 16. Compared as text, 9
      // would rank above 16.
      const auto version = [](const std::string& d) { return std::atoi(d.c_str() + std::string("/usr/lib/postgresql/").size()); };
      if (best.empty() || version(dir) > version(best)) best = dir;
    }
  }
  globfree(&g);
  return best;
}

// Relies on the choices made at initdb: the user's name, and trust authentication, which is why
// the URL has no password.
std::string AdminUrl(int port) { return "postgresql://vantrelo@127.0.0.1:" + std::to_string(port) + "/postgres?connect_timeout=5"; }

// Guards the start of the shared server and the schema counter. The server is held by a static
// pointer, so its destructor runs when the process exits normally.
std::mutex gMutex;
std::unique_ptr<PostgresServer> gServer;
std::string gProblem;
// Set before the first attempt, so a failure is remembered and later callers get nullptr without
// another wait.
bool gTried = false;

}  // namespace

// An unset variable or any other spelling means false.
bool StoreIsPostgres() {
  const char* v = std::getenv("VANTRELO_TEST_STORE");
  return v && std::string(v) == "postgresql";
}

PostgresServer* PostgresServer::Shared() {
  std::lock_guard lock(gMutex);
  if (!gTried) {
    gTried = true;
    std::unique_ptr<PostgresServer> s(new PostgresServer());
    // If Start fails, s is destroyed here, and its destructor removes the temporary folder.
    if (s->Start(&gProblem)) gServer = std::move(s);
  }
  return gServer.get();
}

const std::string& PostgresServer::Problem() { return gProblem; }

// Makes a database cluster in a new folder, then tries up to five ports until a server answers.
// pid_ and port_ are set just on success, so after a failure the destructor has no process to
// stop.
bool PostgresServer::Start(std::string* problem) {
  const std::string bin = PostgresBinDir();
  // The comma form, used for each failure here, stores the message and then returns false.
  if (bin.empty()) return *problem = "no PostgreSQL server programs under /usr/lib/postgresql (scripts/install-deps installs them)", false;
  RunAs as;
  if (geteuid() == 0) {
    const passwd* nobody = getpwnam("nobody");
    if (!nobody) return *problem = "running as root and there is no user \"nobody\" to run PostgreSQL as", false;
    as = RunAs{true, nobody->pw_uid, nobody->pw_gid};
  }
  dir_ = detail::MakeTempDir("vantrelo-pg");
  if (dir_.empty()) return *problem = "cannot make a temporary folder", false;
  // Root made the folder, and initdb, running as the other user, has to create the data folder
  // inside it.
  if (as.drop && chown(dir_.c_str(), as.uid, as.gid) != 0) return *problem = "cannot hand the folder to nobody", false;
  const std::string data = dir_ + "/data";
  // The user name and the trust setting must match AdminUrl and the URLs from NewDatabaseUrl.
  // Skipping the sync saves time on data that is thrown away.
  const pid_t init = Spawn({bin + "/initdb", "-D", data, "-U", "vantrelo", "--auth=trust", "--no-sync", "-E", "UTF8",
                            "--locale=C"},
                           as, false);
  if (init < 0 || WaitExit(init) != 0) return *problem = "initdb failed in " + dir_, false;
  // A port another process takes between our look and the server's bind: try another.
  for (int attempt = 0; attempt < 5; ++attempt) {
    const int port = FreeLoopbackPort();
    // A failed port search uses up one of the five attempts.
    if (port == 0) continue;
    // The Unix socket goes into the server's own folder instead of a shared system one. The three
    // "off" settings give up crash safety for speed, which suits data that is deleted at the end.
    const pid_t pid = Spawn({bin + "/postgres", "-D", data, "-p", std::to_string(port), "-k", dir_, "-c",
                             "listen_addresses=127.0.0.1", "-c", "fsync=off", "-c", "synchronous_commit=off", "-c",
                             "full_page_writes=off", "-c", "max_connections=200"},
                            as, true);
    // A process that cannot be spawned would not do better on another port, so the loop ends.
    if (pid < 0) break;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool up = false;
    while (std::chrono::steady_clock::now() < until) {
      // A server that is still starting up may already take the connection but reject it; this
      // status means it accepts sessions.
      if (PQping(AdminUrl(port).c_str()) == PQPING_OK) {
        up = true;
        break;
      }
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) break;  // it ended: the port, most likely
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (up) {
      pid_ = pid;
      port_ = port;
      return true;
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  return *problem = "the PostgreSQL server did not start", false;
}

PostgresServer::~PostgresServer() {
  // The server must end before its folder is removed, since it keeps files open and writes there
  // until then.
  if (pid_ > 0) detail::StopProcess(pid_, 15);  // SIGINT: fast shutdown, ends the sessions
  if (!dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

// Needs a running server, so call it on the pointer from Shared. Each call makes a schema in the
// one "postgres" database; process 4321 gets "t4321_1", then "t4321_2". The schemas are not
// dropped one by one but go with the server's folder.
std::string PostgresServer::NewDatabaseUrl() {
  std::lock_guard lock(gMutex);
  const std::string schema = "t" + std::to_string(getpid()) + "_" + std::to_string(++schemas_);
  PGconn* c = PQconnectdb(AdminUrl(port_).c_str());
  if (PQstatus(c) != CONNECTION_OK) {
    // libpq owns the message text, so it is copied before PQfinish frees the connection. The
    // connection object must be finished even when connecting failed.
    const std::string message = PQerrorMessage(c);
    PQfinish(c);
    throw std::runtime_error("cannot reach the test PostgreSQL server: " + message);
  }
  PGresult* r = PQexec(c, ("CREATE SCHEMA " + schema).c_str());
  // Read before PQclear, which frees the result.
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
  const std::string message = PQerrorMessage(c);
  PQclear(r);
  PQfinish(c);
  if (!ok) throw std::runtime_error("cannot make a schema: " + message);
  // "%3D" is an encoded "=", so a session opened by this URL runs with search_path set to the new
  // schema, and table names without a schema resolve there. Tests thus share a server without
  // seeing each other's tables.
  return "postgresql://vantrelo@127.0.0.1:" + std::to_string(port_) + "/postgres?options=-csearch_path%3D" + schema;
}

}  // namespace testsupport
