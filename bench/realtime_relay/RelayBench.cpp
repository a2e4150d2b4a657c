// Relay throughput and latency through two-player rooms: 1, 100 and 1,000 rooms at once,
// against our real-time server and against the npm socket.io server running the same relay;
// and 1,000 rooms over two of our hosts sharing rooms through Redis, each room's players on
// different hosts, so every relay takes the Redis round trip.
// Every peer keeps a window of messages in flight (its own echo frees a slot); latency is
// the time from send to arrival at the other member of the room. Each peer checks that its
// partner's messages arrive in the order sent and that none is missing.
// Two more runs at 1,000 rooms: the same load client against a bare WebSocket echo server
// (the client's own ceiling), and both servers at a fixed offered load of half the npm
// server's maximum, where the tail latency is compared.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "ServerProcess.h"

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

constexpr int kWindow = 8;

int ClientThreads() {
  if (const char* env = std::getenv("RELAY_BENCH_CLIENT_THREADS")) return std::max(1, std::atoi(env));
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency() / 2, 2u, 8u));
}

std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Digits after `key` in text, or -1.
std::int64_t NumberAfter(std::string_view text, std::string_view key) {
  const auto at = text.find(key);
  if (at == std::string_view::npos) return -1;
  return std::strtoll(text.data() + at + key.size(), nullptr, 10);
}


struct Run {
  int rooms = 0;
  int perPeer = 0;
  bool echo = false;                    // a bare echo server: no Socket.IO, our messages come back
  std::chrono::nanoseconds paceEvery{0};  // a fixed rate per peer instead of a window
  std::atomic<int> joined{0};
  std::atomic<int> finished{0};
  std::atomic<int> failed{0};
  std::mutex mu;
  std::condition_variable cv;
  void Notify() { cv.notify_all(); }
  template <class Pred>
  bool WaitFor(Pred pred, std::chrono::seconds limit) {
    std::unique_lock lock(mu);
    return cv.wait_for(lock, limit, pred);
  }
};

// One player: Engine.IO handshake, CONNECT, join, then the relay loop.
class Peer : public std::enable_shared_from_this<Peer> {
 public:
  Peer(net::io_context& ioc, Run& run, int index)
      : ws_(ioc.get_executor()), pace_(ioc.get_executor()), run_(run), index_(index) {}
  void Start(unsigned short port);
  int index() const { return index_; }
  void Go() {
    net::post(ws_.get_executor(), [self = shared_from_this()] {
      if (self->run_.paceEvery.count() > 0) {
        // Spread over one period so the offered load is even.
        self->Tick(std::chrono::nanoseconds(self->run_.paceEvery.count() * (self->index_ % 97) / 97));
      } else {
        for (int i = 0; i < kWindow; ++i) self->SendNext();
      }
    });
  }
  void Close() {
    net::post(ws_.get_executor(), [self = shared_from_this()] {
      self->pace_.cancel();
      beast::error_code ignored;
      self->ws_.next_layer().close(ignored);
    });
  }
  std::vector<std::int64_t> latencies;
  std::string room;
  int outOfOrder = 0;  // messages that came before one sent earlier, or twice

 private:
  void Tick(std::chrono::nanoseconds after) {
    pace_.expires_after(after);
    pace_.async_wait([self = shared_from_this()](beast::error_code ec) {
      if (ec || self->sent_ >= self->run_.perPeer) return;
      self->SendNext();
      self->Tick(self->run_.paceEvery);
    });
  }
  void Received(std::string_view frame);
  void Read();
  void OnFrame(std::string_view frame);
  void SendNext();
  void Write(std::string frame);
  void WriteNext();

  // Each peer lives on one io_context run by one thread: a typed socket, no strand, no timers.
  websocket::stream<net::basic_stream_socket<tcp, net::io_context::executor_type>> ws_;
  net::basic_waitable_timer<Clock, net::wait_traits<Clock>, net::io_context::executor_type> pace_;
  beast::flat_buffer buffer_;
  std::deque<std::string> queue_;
  bool writing_ = false;
  Run& run_;
  int index_;
  int sent_ = 0;
  int received_ = 0;
  std::int64_t lastSeen_ = 0;  // the partner's (or, against the echo server, our own) last number
  bool joined_ = false;
};


void Peer::Start(unsigned short port) {
  auto self = shared_from_this();
  ws_.next_layer().async_connect(
      tcp::endpoint(net::ip::make_address("127.0.0.1"), port), [self](beast::error_code ec) {
        if (ec) {
          ++self->run_.failed;
          self->run_.Notify();
          return;
        }
        self->ws_.next_layer().set_option(tcp::no_delay(true));
        const char* target = self->run_.echo ? "/" : "/mgpio/?EIO=4&transport=websocket";
        self->ws_.async_handshake("127.0.0.1", target, [self](beast::error_code ec2) {
          if (ec2) {
            ++self->run_.failed;
            self->run_.Notify();
            return;
          }
          if (self->run_.echo) {
            self->room = "echo";
            self->joined_ = true;
            ++self->run_.joined;
            self->run_.Notify();
          }
          self->Read();
        });
      });
}

void Peer::Read() {
  ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
    if (ec) return;
    const auto data = self->buffer_.data();
    self->OnFrame(std::string_view(static_cast<const char*>(data.data()), data.size()));
    self->buffer_.consume(self->buffer_.size());
    self->Read();
  });
}

void Peer::Received(std::string_view frame) {
  const std::int64_t seq = NumberAfter(frame, R"("s":)");
  if (seq != lastSeen_ + 1) ++outOfOrder;
  lastSeen_ = std::max(lastSeen_, seq);
  latencies.push_back(Now() - NumberAfter(frame, R"("t":)"));
  if (++received_ == run_.perPeer) {
    ++run_.finished;
    run_.Notify();
  }
}

void Peer::OnFrame(std::string_view frame) {
  if (run_.echo) {
    Received(frame);
    if (run_.paceEvery.count() == 0) SendNext();
    return;
  }
  if (frame == "2") {
    Write("3");
  } else if (frame.substr(0, 2) == "0{") {
    Write("40");
  } else if (frame.substr(0, 3) == "40{") {
    const std::string user = "bench" + std::to_string(index_);
    const std::string lobby = "lobby" + std::to_string(index_ / 2);
    Write(R"(42["join",{"userId":")" + user + R"(","name":"Bench","lobbyId":")" + lobby +
          R"(","balance":"100","maxp":2,"avtar":1,"PPicture":"","token":"token-)" + user + R"("}])");
  } else if (!joined_ && frame.find(R"("ev":"join")") != std::string_view::npos) {
    // Ready once the room holds both players.
    if (frame.find("bench" + std::to_string(index_ ^ 1) + "\"") == std::string_view::npos) return;
    const auto at = frame.find(R"("roomName":")");
    if (at == std::string_view::npos) return;
    const auto start = at + 12;
    room = std::string(frame.substr(start, frame.find('"', start) - start));
    joined_ = true;
    ++run_.joined;
    run_.Notify();
  } else if (frame.find(R"("ev":"M")") != std::string_view::npos) {
    const auto from = NumberAfter(frame, R"("p":)");
    if (from == index_) {
      if (run_.paceEvery.count() == 0) SendNext();  // our echo frees a slot
    } else {
      Received(frame);
    }
  }
}

void Peer::SendNext() {
  if (sent_ >= run_.perPeer) return;
  ++sent_;
  Write(R"(42["sendToRoom",{"room":")" + room + R"(","ev":"M","data":{"PlayerID":"bench","PlayerNo":1,"SliderPos":-0.731,"p":)" +
        std::to_string(index_) + R"(,"s":)" + std::to_string(sent_) + R"(,"t":)" + std::to_string(Now()) + "}}]");
}

void Peer::Write(std::string frame) {
  queue_.push_back(std::move(frame));
  if (!writing_) WriteNext();
}

void Peer::WriteNext() {
  writing_ = true;
  ws_.text(true);
  ws_.async_write(net::buffer(queue_.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
    self->writing_ = false;
    if (ec) return;
    self->queue_.pop_front();
    if (!self->queue_.empty()) self->WriteNext();
  });
}

struct Result {
  double messagesPerSecond = 0;
  double p50us = 0;
  double p99us = 0;
  double serverCpuUsPerMessage = 0;  // what a relayed message costs the server, whatever else runs
};
// By server kind ("ours", "npm", "echo"), paced or not, and room count.
std::map<std::tuple<std::string, bool, int>, Result> g_results;
bool g_faults = false;

// Our server as the service ships it (four threads of its own for the connections, one for
// the upgrade requests), with two limits raised that this load, many times a real match's,
// would trip at once: the message rate of a connection and the relayed bytes per room member.
std::vector<std::string> ServerCommand(const std::string& kind) {
  if (kind == "ours") {
    const char* threads = std::getenv("REALTIME_BENCH_THREADS");
    // Another build of the host (an older one, say) for a before-and-after in one sitting.
    const char* host = std::getenv("REALTIME_BENCH_HOST");
    return {host ? host : REALTIME_HOST, "--port", "0", "--rate", "0", "--relay-bytes", "0", "--quiet", "--threads", "1",
            "--io-threads", threads ? threads : "4"};
  }
  if (kind == "echo") return {ECHO_SERVER, "6"};
  return {NODE_EXECUTABLE, NODE_RELAY_SERVER, "0"};
}

// A Redis server of the run on a free loopback port, nothing saved, ended with the run.
class RedisRun {
 public:
  RedisRun() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
      port_ = ntohs(addr.sin_port);
    close(fd);
    if (port_ == 0 || access("/usr/bin/redis-server", X_OK) != 0) return;
    const std::string port = std::to_string(port_);
    std::vector<std::string> argv = {"/usr/bin/redis-server", "--port", port, "--bind", "127.0.0.1", "--save", "",
                                     "--appendonly", "no", "--logfile", "/dev/null", "--dir", "/tmp"};
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      execv(args[0], args.data());
      _exit(127);
    }
    for (int i = 0; i < 200 && !Up(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ~RedisRun() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  bool Up() const {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port_));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
  }
  int port() const { return port_; }

 private:
  int port_ = 0;
  pid_t pid_ = -1;
};

// The hosts of a run: one, or two sharing rooms through the run's Redis server.
struct Hosts {
  explicit Hosts(const std::string& kind) {
    if (kind != "ours-2nodes") {
      servers.push_back(std::make_unique<bench::ServerProcess>(ServerCommand(kind)));
      return;
    }
    redis = std::make_unique<RedisRun>();
    if (!redis->Up()) return;
    for (const char* node : {"a", "b"}) {
      auto argv = ServerCommand("ours");
      argv.insert(argv.end(), {"--redis-port", std::to_string(redis->port()), "--node", node});
      servers.push_back(std::make_unique<bench::ServerProcess>(argv));
    }
  }
  bool ok() const {
    if (servers.empty()) return false;
    for (const auto& s : servers)
      if (s->port() == 0) return false;
    return true;
  }
  // Peers 2k and 2k+1 share a room: with two hosts, each on its own.
  unsigned short PortFor(int peer) const { return servers[static_cast<std::size_t>(peer) % servers.size()]->port(); }

  std::unique_ptr<RedisRun> redis;  // outlives the hosts
  std::vector<std::unique_ptr<bench::ServerProcess>> servers;
};

// Half the npm server's maximum at 1,000 rooms, once measured; 10,000 msg/s before that.
double PacedRate() {
  auto n = g_results.find({"npm", false, 1000});
  return n == g_results.end() ? 10000.0 : n->second.messagesPerSecond / 2;
}

void BM_Relay(benchmark::State& state, std::string kind, bool paced) {
  const int rooms = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Hosts hosts(kind);
    if (!hosts.ok()) {
      state.SkipWithError("server did not start");
      return;
    }
    Run run;
    run.rooms = rooms;
    run.echo = kind == "echo";
    run.perPeer = std::max(200, 100000 / (2 * rooms));
    if (paced) {
      // Each peer sends at its share of the offered load, for about eight seconds.
      const double perPeerRate = PacedRate() / (2.0 * rooms);
      run.paceEvery = std::chrono::nanoseconds(static_cast<std::int64_t>(1e9 / perPeerRate));
      run.perPeer = std::max(20, static_cast<int>(perPeerRate * 8));
      state.counters["offered_msgs_per_s"] = PacedRate();
    }
    // One io_context per client thread: the peers are dealt out, no lock is shared between threads.
    std::vector<std::unique_ptr<net::io_context>> iocs;
    std::vector<net::executor_work_guard<net::io_context::executor_type>> guards;
    std::vector<std::thread> threads;
    for (int i = 0, n = ClientThreads(); i < n; ++i) {
      iocs.push_back(std::make_unique<net::io_context>(1));
      guards.push_back(net::make_work_guard(*iocs.back()));
    }
    for (auto& c : iocs) threads.emplace_back([&c] { c->run(); });
    std::vector<std::shared_ptr<Peer>> peers;
    for (int i = 0; i < 2 * rooms; ++i) {
      peers.push_back(std::make_shared<Peer>(*iocs[static_cast<std::size_t>(i) % iocs.size()], run, i));
      peers.back()->Start(hosts.PortFor(i));
    }
    const bool ready = run.WaitFor([&] { return run.joined == 2 * rooms || run.failed > 0; }, std::chrono::seconds(60));
    bool done = false;
    Clock::time_point start;
    Clock::time_point end;
    // The CPU time of every host of the run.
    auto serversCpu = [&] {
      double sum = 0;
      for (const auto& h : hosts.servers) sum += h->CpuSeconds();
      return sum;
    };
    double cpuBefore = 0;
    double cpuAfter = 0;
    if (ready && run.failed == 0) {
      cpuBefore = serversCpu();
      start = Clock::now();
      for (auto& p : peers) p->Go();
      done = run.WaitFor([&] { return run.finished == 2 * rooms; }, std::chrono::seconds(120));
      end = Clock::now();
      cpuAfter = serversCpu();
    }
    for (auto& p : peers) p->Close();
    guards.clear();
    for (auto& t : threads) t.join();
    if (!done) {
      g_faults = true;
      state.SkipWithError("relay did not finish: a message was lost or the server stalled");
      return;
    }
    std::vector<std::int64_t> all;
    int outOfOrder = 0;
    for (auto& p : peers) {
      all.insert(all.end(), p->latencies.begin(), p->latencies.end());
      outOfOrder += p->outOfOrder;
    }
    if (outOfOrder > 0) {
      g_faults = true;
      state.SkipWithError((std::to_string(outOfOrder) + " messages out of order").c_str());
      return;
    }
    std::sort(all.begin(), all.end());
    const double seconds = std::chrono::duration<double>(end - start).count();
    Result r;
    r.messagesPerSecond = static_cast<double>(all.size()) / seconds;
    r.p50us = static_cast<double>(all[all.size() / 2]) / 1000.0;
    r.p99us = static_cast<double>(all[all.size() * 99 / 100]) / 1000.0;
    r.serverCpuUsPerMessage = (cpuAfter - cpuBefore) * 1e6 / static_cast<double>(all.size());
    g_results[{kind, paced, rooms}] = r;
    state.SetIterationTime(seconds);
    state.counters["msgs_per_s"] = r.messagesPerSecond;
    state.counters["p50_us"] = r.p50us;
    state.counters["p99_us"] = r.p99us;
    state.counters["messages"] = static_cast<double>(all.size());
    state.counters["server_cpu_us_per_msg"] = r.serverCpuUsPerMessage;
  }
}

const Result* Find(const std::string& kind, bool paced, int rooms) {
  auto it = g_results.find({kind, paced, rooms});
  return it == g_results.end() ? nullptr : &it->second;
}

void PrintNodes() {
  const Result* one = Find("ours", false, 1000);
  const Result* two = Find("ours-2nodes", false, 1000);
  if (!one || !two) return;
  std::printf("\n1000 rooms  msg/s     p50/p99 us\none node    %8.0f  %7.0f / %-7.0f\ntwo nodes   %8.0f  %7.0f / %-7.0f"
              "  (every relay through Redis)\n",
              one->messagesPerSecond, one->p50us, one->p99us, two->messagesPerSecond, two->p50us, two->p99us);
}

void PrintRatios() {
  std::printf("\nrooms  ours msg/s  npm msg/s  throughput x  ours p50/p99 us   npm p50/p99 us   p99 npm/ours\n");
  for (int rooms : {1, 100, 1000}) {
    const Result* a = Find("ours", false, rooms);
    const Result* b = Find("npm", false, rooms);
    if (!a || !b) continue;
    std::printf("%5d  %10.0f  %9.0f  %12.2f  %7.0f / %-7.0f  %7.0f / %-7.0f  %12.2f\n", rooms, a->messagesPerSecond,
                b->messagesPerSecond, a->messagesPerSecond / b->messagesPerSecond, a->p50us, a->p99us, b->p50us, b->p99us,
                b->p99us / a->p99us);
  }
  const Result* ours = Find("ours", false, 1000);
  const Result* npm = Find("npm", false, 1000);
  const Result* echo = Find("echo", false, 1000);
  const Result* oursPaced = Find("ours", true, 1000);
  const Result* npmPaced = Find("npm", true, 1000);
  std::printf("\n");
  if (ours && npm) {
    std::printf("goal relay throughput, 1000 rooms: ours %.0f msg/s, npm socket.io %.0f msg/s, ratio %.2f (goal >= 5)\n",
                ours->messagesPerSecond, npm->messagesPerSecond, ours->messagesPerSecond / npm->messagesPerSecond);
    std::printf("relay server CPU per message, 1000 rooms: ours %.1f us, npm socket.io %.1f us, ratio %.2f\n",
                ours->serverCpuUsPerMessage, npm->serverCpuUsPerMessage,
                npm->serverCpuUsPerMessage > 0 ? ours->serverCpuUsPerMessage / npm->serverCpuUsPerMessage : 0.0);
  }
  if (oursPaced && npmPaced) {
    std::printf("goal relay p99 at %.0f msg/s offered, 1000 rooms: ours %.0f us, npm socket.io %.0f us, ratio %.2f (goal <= 0.5)\n",
                PacedRate(), oursPaced->p99us, npmPaced->p99us, oursPaced->p99us / npmPaced->p99us);
  }
  if (echo && npm) {
    std::printf("goal relay load client, 1000 rooms: echo server %.0f msg/s, npm socket.io %.0f msg/s, ratio %.2f (goal >= 10)\n",
                echo->messagesPerSecond, npm->messagesPerSecond, echo->messagesPerSecond / npm->messagesPerSecond);
  }
  std::printf("goal relay order and loss: %s\n", g_faults ? "FAULTS (see the errors above)" : "every message in order, none lost");
}

}  // namespace

// In this order: the paced runs offer half of what the npm server carried.
BENCHMARK_CAPTURE(BM_Relay, ours, std::string("ours"), false)
    ->Arg(1)->Arg(100)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Relay, npm, std::string("npm"), false)
    ->Arg(1)->Arg(100)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Relay, ours_two_nodes, std::string("ours-2nodes"), false)
    ->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Relay, echo, std::string("echo"), false)
    ->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Relay, ours_paced, std::string("ours"), true)
    ->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Relay, npm_paced, std::string("npm"), true)
    ->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintRatios();
  PrintNodes();
  return 0;
}
