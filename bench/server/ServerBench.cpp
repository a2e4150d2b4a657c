// Requests per second for profile, tournaments and debit (with its refund), beside a bare
// endpoint of the same server that does no work: the ceiling of the HTTP layer.
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/Service.h"

namespace {

using nlohmann::json;

// One keep-alive HTTP/1.1 connection per benchmark thread, on a blocking socket: a request is
// one send and its answer one or two receives, so the client costs a few microseconds of the
// round trip and the figures are the service's, not a client library's.
class Connection {
 public:
  explicit Connection(const std::string& base) {
    const auto colon = base.rfind(':');
    host_ = base.substr(base.find("//") + 2, colon - base.find("//") - 2);
    port_ = static_cast<std::uint16_t>(std::stoi(base.substr(colon + 1)));
    Open();
  }
  ~Connection() {
    if (fd_ >= 0) ::close(fd_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void SetToken(const std::string& token) { auth_ = "Authorization: Bearer " + token + "\r\n"; }
  const std::string& Get(const std::string& path) { return Perform("GET", path, "", ""); }
  const std::string& Post(const std::string& path, const std::string& body,
                          const char* type = "application/x-www-form-urlencoded") {
    return Perform("POST", path, type, body);
  }
  int status() const { return status_; }

 private:
  void Open() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port_);
    if (fd_ < 0 || ::inet_pton(AF_INET, host_.c_str(), &to.sin_addr) != 1 ||
        ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0)
      throw std::runtime_error("cannot connect to " + host_);
    const int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    timeval limit{10, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    in_.clear();
  }

  const std::string& Perform(const char* method, const std::string& path, const char* type, const std::string& body) {
    out_.clear();
    out_.append(method).append(" ").append(path).append(" HTTP/1.1\r\nHost: ").append(host_).append("\r\n").append(auth_);
    if (*type) out_.append("Content-Type: ").append(type).append("\r\n");
    if (!body.empty() || std::string_view(method) == "POST") out_.append("Content-Length: ").append(std::to_string(body.size())).append("\r\n");
    out_.append("\r\n").append(body);
    for (std::size_t sent = 0; sent < out_.size();) {
      const ssize_t n = ::send(fd_, out_.data() + sent, out_.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) throw std::runtime_error("send failed: " + path);
      sent += static_cast<std::size_t>(n);
    }
    // Header, then exactly Content-Length bytes of body; what follows stays for the next answer.
    std::size_t headerEnd;
    while ((headerEnd = in_.find("\r\n\r\n")) == std::string::npos) Receive(path);
    const std::string_view head(in_.data(), headerEnd);
    status_ = std::stoi(std::string(head.substr(9, 3)));
    const auto at = AsciiFind(head, "content-length:");
    if (at == std::string_view::npos) throw std::runtime_error("answer without a length: " + path);
    const std::size_t length = std::stoul(std::string(head.substr(at + 15, head.find("\r\n", at) - at - 15)));
    const bool closes = AsciiFind(head, "connection: close") != std::string_view::npos;
    while (in_.size() < headerEnd + 4 + length) Receive(path);
    body_.assign(in_, headerEnd + 4, length);
    in_.erase(0, headerEnd + 4 + length);
    if (closes) {
      ::close(fd_);
      Open();
    }
    return body_;
  }

  // Looks for the answer for a while before it sleeps on the socket, as the service's threads
  // do: a sleeping load thread would add its own wake-up to every round trip.
  void Receive(const std::string& path) {
    char chunk[16 * 1024];
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(kSpinMicros);
    ssize_t n;
    while ((n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT)) < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
           std::chrono::steady_clock::now() < until) {
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) throw std::runtime_error("no answer: " + path);
    in_.append(chunk, static_cast<std::size_t>(n));
  }

  static std::size_t AsciiFind(std::string_view text, std::string_view lowerNeedle) {
    for (std::size_t i = 0; i + lowerNeedle.size() <= text.size(); ++i) {
      std::size_t k = 0;
      while (k < lowerNeedle.size() && std::tolower(static_cast<unsigned char>(text[i + k])) == lowerNeedle[k]) ++k;
      if (k == lowerNeedle.size()) return i;
    }
    return std::string_view::npos;
  }

  static constexpr int kSpinMicros = 2000;
  std::string host_;
  std::uint16_t port_ = 0;
  int fd_ = -1;
  std::string auth_, out_, in_, body_;
  int status_ = 0;
};

// The service, a signed-in player seated in one paid room per benchmark thread.
struct World {
  std::filesystem::path db;
  std::unique_ptr<server::Service> service;
  std::string token, playerId, tournament, fee;

  // synchronous: the database's fsync level ("FULL", the service's default, or "NORMAL").
  explicit World(const std::string& synchronous = "FULL") {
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
      if (t.at("betAmount").get<double>() > 0 && t.at("bonusAmountDeduction").get<double>() == 0) {
        tournament = t.at("_id");
        fee = std::to_string(t.at("betAmount").get<int>());
      }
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
  // The starting figures for the reads: the profile read at 1 / 4 threads.
  constexpr double kStart1 = 1900, kStart4 = 2700;
  for (const char* name : {"BM_Profile", "BM_Tournaments"}) {
    const double one = RateOf(name, 1);
    const double four = RateOf(name, 4);
    std::printf("goal http %s: ours %.0f / %.0f req/s at 1 / 4 threads, bare endpoint %.0f / %.0f, 4t/1t %.2f (goal >= 3),"
                " %.1f / %.1f times the starting %.0f / %.0f (goal >= 10)\n",
                name + 3, one, four, bare1, bare4, one > 0 ? four / one : 0.0, one / kStart1, four / kStart4, kStart1, kStart4);
  }
  std::printf("goal http profile beside writes: ours %.0f req/s at 4 threads while 4 others debit and refund, alone %.0f\n",
              RateOf("BM_ProfileBesideWrites", 4), RateOf("BM_Profile", 4));
  // The money writes' starting point when the goal was set: 1,100 / 1,300 req/s at 1 / 4 threads.
  const double money1 = RateOf("BM_DebitAndRefund", 1);
  const double money4 = RateOf("BM_DebitAndRefund", 4);
  std::printf("goal http money writes (FULL sync): ours %.0f / %.0f req/s at 1 / 4 threads, against 1100 / 1300 at the start"
              " %.2f / %.2f (goal >= 5), bare endpoint %.0f / %.0f, share %.2f / %.2f\n",
              money1, money4, money1 / 1100.0, money4 / 1300.0, bare1, bare4, bare1 > 0 ? money1 / bare1 : 0.0,
              bare4 > 0 ? money4 / bare4 : 0.0);
  const double syncs = RateOf("BM_DiskSync", 1);
  std::printf("goal http money writes, the disk's floor: one commit's write and sync takes %.0f us here, so one thread"
              " with a sync per request stays under %.0f req/s (5 times the start: 5500)\n",
              syncs > 0 ? 1e6 / syncs : 0.0, syncs);
}

double CpuMicros(clockid_t clock) {
  timespec t{};
  ::clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// GETs of one path as fast as answers come; any answer but 200 stops the run as an error.
// Besides req/s, the service's CPU per request: the process's CPU over the run less the load
// threads' own (thread 0 adds the process's, every thread takes off its own, and the counter is
// summed over the threads and divided by all their requests).
void Reads(benchmark::State& state, const char* path, bool signedIn) {
  Connection c(TheWorld().service->BaseUrl());
  if (signedIn) c.SetToken(TheWorld().token);
  const double process = state.thread_index() == 0 ? CpuMicros(CLOCK_PROCESS_CPUTIME_ID) : 0;
  const double own = CpuMicros(CLOCK_THREAD_CPUTIME_ID);
  for (auto _ : state) {
    benchmark::DoNotOptimize(c.Get(path).size());
    if (c.status() != 200) {
      state.SkipWithError((std::string(path) + " answered " + std::to_string(c.status())).c_str());
      break;
    }
  }
  const double spent = state.thread_index() == 0 ? CpuMicros(CLOCK_PROCESS_CPUTIME_ID) - process : 0;
  state.counters["service_us_per_req"] =
      benchmark::Counter(spent - (CpuMicros(CLOCK_THREAD_CPUTIME_ID) - own), benchmark::Counter::kAvgIterations);
  Rate(state, 1);
}

void BM_BareEndpoint(benchmark::State& state) { Reads(state, "/health", false); }
void BM_Profile(benchmark::State& state) { Reads(state, "/api/v1/players/profile", true); }
void BM_Tournaments(benchmark::State& state) { Reads(state, "/api/v1/players/tournaments", true); }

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

// Four threads read the profile while four others of its own debit and refund as fast as they
// can: what the writes, which run on the I/O threads and take the writer's turn, cost the reads.
void BM_ProfileBesideWrites(benchmark::State& state) {
  static std::atomic<bool> stop{false};
  static std::atomic<std::int64_t> writes{0};
  static std::vector<std::thread> writers;
  World& w = TheWorld();
  if (state.thread_index() == 0) {
    stop = false;
    writes = 0;
    for (int i = 0; i < 4; ++i)
      writers.emplace_back([&w, i] {
        Connection c(w.service->BaseUrl());
        c.SetToken(w.token);
        const std::string room = "bench-room-" + std::to_string(32 + i);
        const std::string base = "amount=" + w.fee + "&gameId=" + room + "&note=bench&logType=";
        while (!stop) {
          c.Post("/api/v1/players/debit", base + "join");
          c.Post("/api/v1/players/reverse", base + "refund&adminCommision=0");
          writes += 2;
        }
      });
  }
  const auto started = std::chrono::steady_clock::now();
  const std::int64_t writesBefore = writes;
  Reads(state, "/api/v1/players/profile", true);
  if (state.thread_index() == 0) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    state.counters["writes_per_s"] = static_cast<double>(writes - writesBefore) / seconds;
    stop = true;
    for (auto& t : writers) t.join();
    writers.clear();
  }
}

void BM_DebitAndRefundSyncNormal(benchmark::State& state) { DebitAndRefund(state, NormalSyncWorld()); }

// The disk's own floor under a durable write on one thread: what a debit's commit does to the
// log file (9 frames of a page and its header, counted with strace), as overwrites in a 4 MiB
// file that wraps round as the log does, each followed by its sync.
void BM_DiskSync(benchmark::State& state) {
  constexpr std::size_t kFrame = 4096 + 24, kFrames = 9, kFileBytes = 4 << 20;
  const auto path = std::filesystem::temp_directory_path() / ("vantrelo-bench-sync-" + std::to_string(::getpid()));
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) {
    state.SkipWithError("cannot open a file beside the database");
    return;
  }
  const std::string commit(kFrame * kFrames, 'x');
  for (std::size_t at = 0; at + commit.size() <= kFileBytes; at += commit.size())
    if (::pwrite(fd, commit.data(), commit.size(), static_cast<off_t>(at)) < 0) break;
  ::fsync(fd);
  std::size_t at = 0;
  for (auto _ : state) {
    if (at + commit.size() > kFileBytes) at = 0;
    if (::pwrite(fd, commit.data(), commit.size(), static_cast<off_t>(at)) != static_cast<ssize_t>(commit.size()) ||
        ::fdatasync(fd) != 0) {
      state.SkipWithError("write or sync failed");
      break;
    }
    at += commit.size();
  }
  ::close(fd);
  std::filesystem::remove(path);
  Rate(state, 1);
}

// Each runs 2 s: the reads' 4-thread to 1-thread ratio is a goal, and at half a second it went
// from 2.8 to 3.3 between runs; the writes' figures hang on the disk's syncs, which vary from
// one moment to the next, and a run of a fifth of a second held some 1,400 of them.
BENCHMARK(BM_BareEndpoint)->Threads(1)->Threads(4)->UseRealTime()->MinTime(2);
BENCHMARK(BM_Profile)->Threads(1)->Threads(4)->UseRealTime()->MinTime(2);
BENCHMARK(BM_Tournaments)->Threads(1)->Threads(4)->UseRealTime()->MinTime(2);
BENCHMARK(BM_DebitAndRefund)->Threads(1)->Threads(4)->UseRealTime()->MinTime(2);
BENCHMARK(BM_DebitAndRefundSyncNormal)->Threads(1)->Threads(4)->UseRealTime()->MinTime(2);
BENCHMARK(BM_ProfileBesideWrites)->Threads(4)->UseRealTime()->MinTime(2);
BENCHMARK(BM_DiskSync)->UseRealTime()->MinTime(2);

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
