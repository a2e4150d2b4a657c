// A loopback TCP relay that holds every chunk it reads for a random 150 to 250 ms (jitter) before
// passing it on, never letting a chunk overtake an earlier one of the same direction: mobile
// latency between the bots and the service, HTTP and WebSocket alike.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

// One background thread does all the relaying. Each round polls the listener and every direction
// still open, accepts, queues what it reads with a due time, writes out what has come due and
// drops finished links. Links and queues belong to that thread, and the destructor touches them
// only after joining it; only `stop_` and `chunks_` are shared while it runs, hence atomic. A
// `port()` of 0 means the set-up failed and no thread was started.
class DelayProxy {
 public:
  // Listens on 127.0.0.1 (a free port) and relays to 127.0.0.1:target.
  DelayProxy(int target, double minSeconds, double maxSeconds, unsigned seed)
      : target_(target), min_(minSeconds), max_(maxSeconds), random_(seed) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return;
    port_ = ntohs(a.sin_port);
    // Accept() loops until accept() fails, so a blocking listener would stall every link once its
    // queue is empty.
    fcntl(listener_, F_SETFL, O_NONBLOCK);
    thread_ = std::thread([this] { Run(); });
  }
  ~DelayProxy() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (auto& l : links_) l->Close();
    if (listener_ >= 0) close(listener_);
  }
  DelayProxy(const DelayProxy&) = delete;
  DelayProxy& operator=(const DelayProxy&) = delete;

  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  long chunks() const { return chunks_; }

 private:
  using Clock = std::chrono::steady_clock;
  struct Chunk {
    Clock::time_point due;
    std::string bytes;
  };
  // One direction of a connection: read from `from`, held, written to `to`.
  struct Pipe {
    int from = -1, to = -1;
    std::deque<Chunk> held;
    // Due time of the newest chunk, kept even after that chunk has gone out.
    Clock::time_point last{};
    bool eof = false, shut = false;
  };
  struct Link {
    Pipe up, down;  // client to service, service to client
    void Close() {
      for (int fd : {up.from, up.to})
        if (fd >= 0) close(fd);
      // Both directions share the same two sockets, so each is closed once and all four fields are
      // cleared.
      up.from = up.to = down.from = down.to = -1;
    }
    // One direction may end while the other still carries data, so the sockets stay open until
    // both have.
    bool Done() const { return up.shut && down.shut; }
  };

  void Accept() {
    for (;;) {
      const int client = accept(listener_, nullptr, nullptr);
      if (client < 0) return;
      const int service = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      a.sin_port = htons(static_cast<uint16_t>(target_));
      if (service < 0 || connect(service, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(client);
        if (service >= 0) close(service);
        continue;
      }
      for (int fd : {client, service}) {
        int one = 1;
        // Small writes go out at once instead of waiting to be merged, which would add delay
        // beyond the drawn one.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      }
      auto link = std::make_unique<Link>();
      link->up.from = link->down.to = client;
      link->up.to = link->down.from = service;
      links_.push_back(std::move(link));
    }
  }

  void Read(Pipe& p) {
    char buffer[65536];
    const ssize_t n = read(p.from, buffer, sizeof buffer);
    // An error counts as the end of the stream; chunks already held still go out.
    if (n <= 0) {
      p.eof = true;
      return;
    }
    const double delay = std::uniform_real_distribution<double>(min_, max_)(random_);
    // A chunk read at 0 ms with a 240 ms delay is due at 240; one read at 20 ms with 160 ms would
    // be due at 180 and is moved to 240.
    const auto due = std::max(Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                 std::chrono::duration<double>(delay)),
                              p.last);
    p.last = due;
    p.held.push_back({due, std::string(buffer, static_cast<std::size_t>(n))});
    ++chunks_;
  }

  // Writes what is due (a blocking write: loopback takes it at once); passes an end on once all
  // held before it went out.
  void Flush(Pipe& p) {
    while (!p.held.empty() && p.held.front().due <= Clock::now()) {
      const std::string& b = p.held.front().bytes;
      std::size_t off = 0;
      while (off < b.size()) {
        const ssize_t w = write(p.to, b.data() + off, b.size() - off);
        if (w <= 0) {
          // This frees the string `b` refers to, so the loop must be left without using it again.
          p.held.clear();
          p.eof = true;
          break;
        }
        off += static_cast<std::size_t>(w);
      }
      if (!p.held.empty()) p.held.pop_front();
    }
    if (p.eof && p.held.empty() && !p.shut) {
      // Closes the writing half only, so replies can still come back through this socket.
      shutdown(p.to, SHUT_WR);
      p.shut = true;
    }
  }

  void Run() {
    while (!stop_) {
      std::vector<pollfd> fds{{listener_, POLLIN, 0}};
      std::vector<Pipe*> pipes;
      for (auto& l : links_) {
        for (Pipe* p : {&l->up, &l->down}) {
          // An ended socket stays readable, so polling it would make every round return at once.
          if (p->eof) continue;
          fds.push_back({p->from, POLLIN, 0});
          pipes.push_back(p);
        }
      }
      // The timeout bounds the wait when no socket stirs, so due chunks and `stop_` are still
      // noticed.
      poll(fds.data(), fds.size(), 5);
      if (fds[0].revents & POLLIN) Accept();
      // `fds[0]` is the listener, so `pipes[i]` matches `fds[i + 1]`; links just accepted join in
      // the next round.
      for (std::size_t i = 0; i < pipes.size(); ++i)
        if (fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR)) Read(*pipes[i]);
      for (auto& l : links_) {
        Flush(l->up);
        Flush(l->down);
      }
      for (auto it = links_.begin(); it != links_.end();) {
        if ((*it)->Done()) {
          (*it)->Close();
          it = links_.erase(it);
        } else {
          ++it;
        }
      }
    }
  }

  int target_;
  double min_, max_;
  std::mt19937 random_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<long> chunks_{0};
  // Held by pointer so the Pipe addresses Run() collected survive Accept() growing the vector.
  std::vector<std::unique_ptr<Link>> links_;
  std::thread thread_;
};

}  // namespace e2e
