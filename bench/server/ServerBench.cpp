// Requests per second for profile, tournaments and debit (with its refund), beside a bare
// endpoint of the same server that does no work: the ceiling of the HTTP layer.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/Service.h"

namespace {

using nlohmann::json;

std::size_t Collect(char* data, std::size_t size, std::size_t n, void* out) {
  static_cast<std::string*>(out)->append(data, size * n);
  return size * n;
}

// One keep-alive connection per benchmark thread.
class Connection {
 public:
  explicit Connection(std::string base) : base_(std::move(base)), curl_(curl_easy_init()) {
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &body_);
    curl_easy_setopt(curl_, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT, 10L);
  }
  ~Connection() {
    curl_slist_free_all(headers_);
    curl_easy_cleanup(curl_);
  }
  void SetToken(const std::string& token) {
    curl_slist_free_all(headers_);
    headers_ = curl_slist_append(nullptr, ("Authorization: Bearer " + token).c_str());
    headers_ = curl_slist_append(headers_, "Expect:");
  }
  const std::string& Get(const std::string& path) {
    curl_easy_setopt(curl_, CURLOPT_HTTPGET, 1L);
    return Perform(path);
  }
  const std::string& Post(const std::string& path, const std::string& form, const char* type = "application/x-www-form-urlencoded") {
    curl_slist* h = curl_slist_append(nullptr, (std::string("Content-Type: ") + type).c_str());
    for (curl_slist* p = headers_; p; p = p->next) h = curl_slist_append(h, p->data);
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, form.c_str());
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE, static_cast<long>(form.size()));
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, h);
    const std::string& out = Perform(path, false);
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
    curl_slist_free_all(h);
    return out;
  }

 private:
  const std::string& Perform(const std::string& path, bool setHeaders = true) {
    body_.clear();
    const std::string url = base_ + path;
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    if (setHeaders) curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
    if (curl_easy_perform(curl_) != CURLE_OK) throw std::runtime_error("request failed: " + path);
    return body_;
  }
  std::string base_;
  CURL* curl_;
  curl_slist* headers_ = nullptr;
  std::string body_;
};

// The service, a signed-in player seated in one paid room per benchmark thread.
struct World {
  std::filesystem::path db;
  std::unique_ptr<server::Service> service;
  std::string token, playerId, tournament;

  // synchronous: the database's fsync level ("FULL", the service's default, or "NORMAL").
  explicit World(const std::string& synchronous = "FULL") {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    db = std::filesystem::temp_directory_path() / ("vantrelo-bench-" + synchronous + "-" + std::to_string(::getpid()) + ".db");
    server::ServiceDef def;
    def.dbPath = db.string();
    def.sandbox = true;
    def.seed = true;
    def.settings.pinHashMinimal = true;
    def.settings.sandboxDeposit = 1000000;
    def.settings.dbSynchronous = synchronous;
    service = std::make_unique<server::Service>(def);
    service->Start();
    Connection c(service->BaseUrl());
    const std::string phone = "919800000001";
    json reg = {{"phone", phone}, {"deviceToken", "bench"}, {"countryCode", "91"}, {"firebaseToken", "pqtrwvk"}};
    c.Post("/api/v1/auth/player/register", reg.dump(), "application/json");
    const json code = json::parse(c.Get("/dev/otp?phone=" + phone));
    json verify = {{"phone", phone}, {"code", code.at("code")}, {"deviceType", "android"}, {"deviceToken", "bench"}, {"gamecode", "TeenPatti"}};
    const json signedIn = json::parse(c.Post("/api/v1/auth/player/verify", verify.dump(), "application/json"));
    token = signedIn.at("token");
    playerId = signedIn.at("playerId");
    c.SetToken(token);
    const json catalogue = json::parse(c.Get("/api/v1/players/tournaments"));
    for (const auto& t : catalogue.at("data"))
      if (t.at("betAmount").get<double>() > 0 && t.at("bonusAmountDeduction").get<double>() == 0) tournament = t.at("_id");
    // Rooms that wait an hour for their match: a debit is refused once a match has begun, and a
    // room seated with no wait counts as begun after the match-start grace, mid-benchmark.
    for (int i = 0; i < 64; ++i) {
      service->seats().OnJoin("bench-room-" + std::to_string(i), tournament, playerId, 2, 3'600'000);
    }
  }
  ~World() {
    service->Stop();
    service.reset();
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(db.string() + suffix);
  }
};

World& TheWorld() {
  static World world;
  return world;
}

// The same on a database that syncs less: what FULL costs the money calls.
World& NormalSyncWorld() {
  static World world("NORMAL");
  return world;
}

// Requests per second by benchmark and thread count, summed over the threads, for the summary.
std::mutex g_ratesMutex;
std::map<std::pair<std::string, int>, double> g_rates;

void Rate(benchmark::State& state, std::int64_t requestsPerIteration) {
  state.counters["requests_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * requestsPerIteration), benchmark::Counter::kIsRate);
}

// Reports every benchmark's total rate as it ends, so main() can print the goals.
class RateReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      auto it = run.counters.find("requests_per_s");
      if (it == run.counters.end() || run.error_occurred) continue;
      const std::string name = run.run_name.function_name;
      std::lock_guard lock(g_ratesMutex);
      g_rates[{name, static_cast<int>(run.threads)}] = it->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

double RateOf(const std::string& name, int threads) {
  auto it = g_rates.find({name, threads});
  return it == g_rates.end() ? 0.0 : it->second;
}

void PrintGoals() {
  const double bare1 = RateOf("BM_BareEndpoint", 1);
  const double bare4 = RateOf("BM_BareEndpoint", 4);
  std::printf("\nserver req/s      1 thread   4 threads   4t/1t   share of the bare endpoint (1t / 4t)\n");
  for (const char* name : {"BM_BareEndpoint", "BM_Profile", "BM_Tournaments", "BM_DebitAndRefund", "BM_DebitAndRefundSyncNormal"}) {
    const double one = RateOf(name, 1);
    const double four = RateOf(name, 4);
    std::printf("%-28s %9.0f %11.0f %7.2f   %.2f / %.2f\n", name + 3, one, four, one > 0 ? four / one : 0.0,
                bare1 > 0 ? one / bare1 : 0.0, bare4 > 0 ? four / bare4 : 0.0);
  }
  std::printf("\n");
  for (const char* name : {"BM_Profile", "BM_Tournaments"}) {
    const double one = RateOf(name, 1);
    const double four = RateOf(name, 4);
    std::printf("goal http %s: ours %.0f / %.0f req/s at 1 / 4 threads, bare endpoint %.0f / %.0f, 4t/1t %.2f (goal >= 3)\n",
                name + 3, one, four, bare1, bare4, one > 0 ? four / one : 0.0);
  }
  const double money = RateOf("BM_DebitAndRefund", 4);
  std::printf("goal http money writes (FULL sync): ours %.0f req/s at 4 threads, bare endpoint %.0f, share %.2f\n", money,
              bare4, bare4 > 0 ? money / bare4 : 0.0);
}

void BM_BareEndpoint(benchmark::State& state) {
  Connection c(TheWorld().service->BaseUrl());
  for (auto _ : state) benchmark::DoNotOptimize(c.Get("/health").size());
  Rate(state, 1);
}

void BM_Profile(benchmark::State& state) {
  Connection c(TheWorld().service->BaseUrl());
  c.SetToken(TheWorld().token);
  for (auto _ : state) benchmark::DoNotOptimize(c.Get("/api/v1/players/profile").size());
  Rate(state, 1);
}

void BM_Tournaments(benchmark::State& state) {
  Connection c(TheWorld().service->BaseUrl());
  c.SetToken(TheWorld().token);
  for (auto _ : state) benchmark::DoNotOptimize(c.Get("/api/v1/players/tournaments").size());
  Rate(state, 1);
}

// An entry fee and its refund: two ledger writes, so the balance stays where it was.
void DebitAndRefund(benchmark::State& state, World& w) {
  Connection c(w.service->BaseUrl());
  c.SetToken(w.token);
  std::string fee;
  const json t = json::parse(c.Get("/api/v1/players/tournaments"));
  for (const auto& row : t.at("data"))
    if (row.at("_id").get<std::string>() == w.tournament) fee = std::to_string(row.at("betAmount").get<int>());
  if (fee.empty()) {
    state.SkipWithError("no paid tournament in the seed");
    return;
  }
  const std::string room = "bench-room-" + std::to_string(state.thread_index());
  const std::string debit = "amount=" + fee + "&gameId=" + room + "&note=bench&logType=join";
  const std::string refund = "amount=" + fee + "&gameId=" + room + "&note=bench&logType=refund&adminCommision=0";
  for (auto _ : state) {
    const std::string& answer = c.Post("/api/v1/players/debit", debit);
    if (answer.find("\"success\":true") == std::string::npos) {
      state.SkipWithError(("debit refused: " + answer).c_str());
      break;
    }
    c.Post("/api/v1/players/reverse", refund);
  }
  Rate(state, 2);
}

void BM_DebitAndRefund(benchmark::State& state) { DebitAndRefund(state, TheWorld()); }
void BM_DebitAndRefundSyncNormal(benchmark::State& state) { DebitAndRefund(state, NormalSyncWorld()); }

BENCHMARK(BM_BareEndpoint)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_Profile)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_Tournaments)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_DebitAndRefund)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_DebitAndRefundSyncNormal)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  PrintGoals();
  return 0;
}
