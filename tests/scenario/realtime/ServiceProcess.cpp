// The service on loopback as a child process, and blocking HTTP calls for the room scenarios.
#include "ServiceProcess.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <unistd.h>

#include "engine/net/http/HttpClient.h"
#include "engine/runtime/MainQueue.h"
#include "testsupport/PostgresServer.h"

namespace roomscenario {

// Starts the service on a store of its own, waits for it to report its port, and wraps the HTTP
// calls the scenarios make to it. A failed start leaves port_ at 0, which ok() reports, while a
// missing PostgreSQL server sets problem_ so that the test can be skipped. Requests go through
// Call, which turns the asynchronous client into a blocking one. SignIn and ReadWallet build on it
// and report failure by empty fields or no value, not by exceptions.
Service::Service(const std::string& binary) {
  std::string store;
  if (testsupport::StoreIsPostgres()) {
    auto* pg = testsupport::PostgresServer::Shared();
    if (!pg) {
      problem_ = "PostgreSQL run skipped: " + testsupport::PostgresServer::Problem();
      return;
    }
    store = pg->NewDatabaseUrl();
  } else {
    char name[] = "/tmp/vantrelo-rooms-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return;
    close(fd);
    db_ = store = name;
  }
  if (!process_.Start({binary, "--db", store, "--sandbox", "--seed", "--port", "0", "--wait-seconds", "2"})) return;
  const std::string prefix = "vantrelo-server listening on 127.0.0.1:";
  if (auto line = process_.WaitFor(prefix, std::chrono::seconds(20))) port_ = std::atoi(line->c_str() + prefix.size());
}

Service::~Service() {
  // The process is stopped first, so it no longer writes to the database while its files are
  // removed. db_ is empty in a PostgreSQL run, and then nothing is deleted.
  process_.Stop();
  if (!db_.empty()) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(db_ + suffix, ec);
  }
}

namespace {
Answer Call(engine::HttpRequest request, const std::string& token) {
  // The handler runs inside Drain on this thread, so done and answer need no lock. The client is
  // declared after the queue it uses and is therefore destroyed before it.
  engine::MainQueue queue;
  engine::HttpClient http(queue);
  if (!token.empty()) request.Header("Authorization", "Bearer " + token);
  request.Timeout(std::chrono::seconds(10));
  Answer answer;
  bool done = false;
  http.Send(std::move(request), [&](const engine::HttpResponse& r) {
    answer.status = r.status;
    // A body that is not JSON becomes a discarded value, which the callers catch with is_object().
    answer.body = nlohmann::json::parse(r.body, nullptr, false);
    done = true;
  });
  // The loop waits 2 s longer than the request's own timeout, leaving room for the timeout reply
  // to arrive. If none comes, status stays 0 and body null.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(12);
  while (!done && std::chrono::steady_clock::now() < end) {
    queue.Drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return answer;
}
}  // namespace

Answer HttpGet(const std::string& url, const std::string& token) { return Call(engine::HttpRequest::Get(url), token); }

Answer HttpForm(const std::string& url, const std::vector<std::pair<std::string, std::string>>& fields,
                const std::string& token) {
  engine::FormFields f;
  for (const auto& [k, v] : fields) f.Add(k, v);
  return Call(engine::HttpRequest::Form(url, std::move(f)), token);
}

// Registers the phone, fetches its code from the sandbox endpoint and trades the code for a token.
// The order is fixed, as each step needs the one before.
Account SignIn(const std::string& base, const std::string& phone) {
  if (HttpForm(base + "/api/v1/auth/player/register", {{"phone", phone}}).status != 200) return {};
  const Answer otp = HttpGet(base + "/dev/otp?phone=" + phone);
  if (!otp.body.is_object() || !otp.body.contains("code")) return {};
  // The code may be text or a number; dump() turns 4821 into "4821".
  const std::string code = otp.body["code"].is_string() ? otp.body["code"].get<std::string>() : otp.body["code"].dump();
  // The sign-in screen posts JSON; a form post here would be the profile page's check.
  const Answer verified = Call(engine::HttpRequest::Json(base + "/api/v1/auth/player/verify",
                                                         nlohmann::ordered_json{{"phone", phone}, {"code", code}}),
                               "");
  if (!verified.body.is_object()) return {};
  Account a;
  // A missing or non-text field reads as null here and leaves the member empty.
  if (verified.body.value("token", nlohmann::json()).is_string()) a.token = verified.body["token"];
  if (verified.body.value("playerId", nlohmann::json()).is_string()) a.playerId = verified.body["playerId"];
  return a;
}

std::optional<Wallet> ReadWallet(const std::string& base, const std::string& token) {
  const Answer a = HttpGet(base + "/api/v1/players/profile", token);
  if (!a.body.is_object() || !a.body.contains("data") || !a.body["data"].is_object()) return std::nullopt;
  const auto& d = a.body["data"];
  // Accepts numbers and numeric text. A missing field counts as 0, so no value is returned just
  // when the data object itself is absent.
  auto num = [&](const char* k) {
    if (!d.contains(k)) return 0.0;
    if (d[k].is_number()) return d[k].get<double>();
    if (d[k].is_string()) return std::atof(d[k].get<std::string>().c_str());
    return 0.0;
  };
  return Wallet{num("deposit"), num("winings"), num("bonus")};
}

}  // namespace roomscenario
