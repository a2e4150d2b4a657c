// The cluster through Redis: rooms as JSON values changed by Lua scripts (one atomic step
// each), a heartbeat key per node, and a queue (list) per node that the node drains. A queue
// keeps what is sent while its node is briefly away (its link to Redis cut and taken up again),
// where a publish channel would drop it.
#include <hiredis.h>
#include <sys/socket.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <unordered_map>

#include <sodium.h>

#include "realtime/Cluster.h"

namespace realtime {
namespace {

constexpr const char* kPrefix = "vantrelo:";
constexpr int kHeartbeatMs = 3000;  // a node silent this long is taken for dead
constexpr const char* kPing = "ping";  // what a node sends itself each beat
// A queue nobody drains (its node is gone) lasts this long after the last message put on it.
constexpr const char* kQueueTtlMs = "60000";
// The listener waits this long for a message, then looks whether it should stop; a reply later
// than kListenTimeout means the link is dead.
constexpr const char* kTakeWait = "0.5";
constexpr timeval kListenTimeout{2, 0};

// KEYS[1] the queue. ARGV: message, its time to live.
constexpr const char* kPushScript = R"lua(
redis.call('RPUSH', KEYS[1], ARGV[1])
redis.call('PEXPIRE', KEYS[1], ARGV[2])
)lua";

// ARGV: prefix, the sending node, message, time to live. Every other node with a heartbeat;
// the gone ones leave the set on the way.
constexpr const char* kPushAllScript = R"lua(
local p = ARGV[1]
for _, n in ipairs(redis.call('SMEMBERS', p .. 'nodes')) do
  if redis.call('EXISTS', p .. 'node:' .. n) == 0 then
    redis.call('SREM', p .. 'nodes', n)
  elseif n ~= ARGV[2] then
    redis.call('RPUSH', p .. 'q:' .. n, ARGV[3])
    redis.call('PEXPIRE', p .. 'q:' .. n, ARGV[4])
  end
end
)lua";

// KEYS[1] the open list of the lobby and size. ARGV: user, node, user entry (JSON text), new
// room, its start, lobby, maxp, seat limit of the player, prefix, now. A room that waits ("w")
// leaves the open list once its start has passed, as a node alone closes it.
constexpr const char* kSeatScript = R"lua(
local p = ARGV[9]
local now = tonumber(ARGV[10])
local held = tonumber(redis.call('GET', p .. 'seats:' .. ARGV[1]) or '0')
if tonumber(ARGV[8]) > 0 and held >= tonumber(ARGV[8]) then return '' end
local chosen, room
for _, name in ipairs(redis.call('LRANGE', KEYS[1], 0, -1)) do
  local raw = redis.call('GET', p .. 'room:' .. name)
  if not raw then
    redis.call('LREM', KEYS[1], 0, name)
  else
    local r = cjson.decode(raw)
    local late = r.w and r.at <= now
    if late then redis.call('LREM', KEYS[1], 0, name) end
    local kept, changed = {}, false
    for _, s in ipairs(r.seats) do
      if redis.call('EXISTS', p .. 'node:' .. s.n) == 1 then
        table.insert(kept, s)
      else
        changed = true
        redis.call('DECR', p .. 'seats:' .. s.u)
      end
    end
    r.seats = kept
    if changed then r.v = r.v + 1 end
    if #kept == 0 then
      redis.call('DEL', p .. 'room:' .. name)
      redis.call('LREM', KEYS[1], 0, name)
    else
      if changed then redis.call('SET', p .. 'room:' .. name, cjson.encode(r), 'EX', 21600) end
      if not chosen and not late then
        local taken = false
        for _, s in ipairs(kept) do if s.u == ARGV[1] then taken = true end end
        if not taken then chosen, room = name, r end
      end
    end
  end
end
if not chosen then
  chosen = ARGV[4]
  room = {lobby = ARGV[6], maxp = tonumber(ARGV[7]), at = tonumber(ARGV[5]), w = tonumber(ARGV[5]) > now, v = 0, seats = {}}
  redis.call('RPUSH', KEYS[1], chosen)
end
table.insert(room.seats, {u = ARGV[1], n = ARGV[2], user = ARGV[3]})
room.v = room.v + 1
redis.call('INCR', p .. 'seats:' .. ARGV[1])
redis.call('EXPIRE', p .. 'seats:' .. ARGV[1], 21600)
if #room.seats >= room.maxp then redis.call('LREM', KEYS[1], 0, chosen) end
redis.call('SET', p .. 'room:' .. chosen, cjson.encode(room), 'EX', 21600)
return cjson.encode({room = chosen, r = room})
)lua";

// ARGV: room, user, node, prefix.
constexpr const char* kUnseatScript = R"lua(
local p = ARGV[4]
local key = p .. 'room:' .. ARGV[1]
local raw = redis.call('GET', key)
if not raw then return '' end
local r = cjson.decode(raw)
local kept, found = {}, false
for _, s in ipairs(r.seats) do
  if not found and s.u == ARGV[2] and s.n == ARGV[3] then found = true else table.insert(kept, s) end
end
if not found then return '' end
redis.call('DECR', p .. 'seats:' .. ARGV[2])
r.seats = kept
r.v = r.v + 1
if #kept == 0 then
  redis.call('DEL', key)
  redis.call('LREM', p .. 'open:' .. r.lobby .. ':' .. r.maxp, 0, ARGV[1])
else
  redis.call('SET', key, cjson.encode(r), 'EX', 21600)
end
return cjson.encode({room = ARGV[1], r = r})
)lua";

struct ReplyFree {
  void operator()(redisReply* r) const { freeReplyObject(r); }
};
using Reply = std::unique_ptr<redisReply, ReplyFree>;

struct ContextFree {
  void operator()(redisContext* c) const { redisFree(c); }
};
using Context = std::unique_ptr<redisContext, ContextFree>;

// The password of a Redis server that asks for one comes from the environment, never from a
// flag or the settings file, so it shows in no process list and no file of ours.
Context Open(const std::string& host, int port) {
  const timeval timeout{5, 0};
  Context c(redisConnectWithTimeout(host.c_str(), port, timeout));
  if (!c || c->err) {
    throw std::runtime_error("cannot reach Redis at " + host + ":" + std::to_string(port) + ": " +
                             (c ? c->errstr : "out of memory"));
  }
  if (const char* password = std::getenv("VANTRELO_REDIS_PASSWORD"); password && *password) {
    Reply r(static_cast<redisReply*>(redisCommand(c.get(), "AUTH %s", password)));
    if (!r || r->type == REDIS_REPLY_ERROR) throw std::runtime_error("Redis at " + host + " refused the password");
  }
  return c;
}

std::string RandomHex() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium failed to start");
  unsigned char raw[6];
  randombytes_buf(raw, sizeof raw);
  char hex[sizeof raw * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
  return hex;
}

std::string RandomNodeId() { return "node-" + RandomHex(); }

// On a queue a message goes as "<sender> <its run> <number>\n<message>": the sender numbers
// what it sends from 1 in each run of its process, so the receiver can drop a message it got
// before (sent again after a reply was lost, or taken again after a cut).
struct Envelope {
  std::string sender, run;
  std::uint64_t number = 0;
  std::string message;
};

std::optional<Envelope> OpenEnvelope(const char* data, std::size_t len) {
  const std::string_view text(data, len);
  const auto line = text.find('\n');
  if (line == std::string_view::npos) return std::nullopt;
  const std::string_view head = text.substr(0, line);
  const auto a = head.find(' '), b = head.rfind(' ');
  if (a == std::string_view::npos || a == b) return std::nullopt;
  Envelope e;
  e.sender = std::string(head.substr(0, a));
  e.run = std::string(head.substr(a + 1, b - a - 1));
  const std::string number(head.substr(b + 1));
  char* end = nullptr;
  e.number = std::strtoull(number.c_str(), &end, 10);
  if (end == number.c_str() || *end != '\0') return std::nullopt;
  e.message = std::string(text.substr(line + 1));
  return e;
}

std::optional<Cluster::Seating> ParseSeating(const std::string& text) {
  const auto j = wire::Json::parse(text, nullptr, false);
  if (!j.is_object() || !j.contains("r") || !j["r"].is_object()) return std::nullopt;
  const auto& r = j["r"];
  Cluster::Seating s;
  s.room = j.value("room", std::string());
  s.lobbyId = r.value("lobby", std::string());
  s.maxp = r.value("maxp", 2);
  s.startsAtMs = r.value("at", std::int64_t{0});
  s.version = r.value("v", std::uint64_t{0});
  // An emptied list comes back from Lua as an empty object.
  if (r.contains("seats") && r["seats"].is_array()) {
    for (const auto& e : r["seats"]) {
      Cluster::SeatEntry seat;
      seat.userId = e.value("u", std::string());
      seat.node = e.value("n", std::string());
      seat.user = wire::Json::parse(e.value("user", std::string("{}")), nullptr, false);
      if (!seat.user.is_object()) seat.user = wire::Json::object();
      s.seats.push_back(std::move(seat));
    }
  }
  return s;
}

class RedisCluster final : public Cluster {
 public:
  RedisCluster(std::string host, int port, std::string nodeId)
      : host_(std::move(host)), port_(port), node_(nodeId.empty() ? RandomNodeId() : std::move(nodeId)),
        run_(RandomHex()), commands_(Open(host_, port_)), listen_(Open(host_, port_)) {
    Beat();
  }
  ~RedisCluster() override { Stop(); }

  const std::string& NodeId() const override { return node_; }

  std::optional<Seating> Seat(const std::string& lobbyId, int maxp, const SeatEntry& seat, const std::string& newRoom,
                              std::int64_t startsAtMs, int maxSeatsOfPlayer, std::int64_t nowMs) override {
    const std::string open = std::string(kPrefix) + "open:" + lobbyId + ":" + std::to_string(maxp);
    const std::string user = seat.user.dump();
    const std::string at = std::to_string(startsAtMs), size = std::to_string(maxp), limit = std::to_string(maxSeatsOfPlayer);
    Reply r = Command({"EVAL", kSeatScript, "1", open, seat.userId, seat.node, user, newRoom, at, lobbyId, size, limit, kPrefix,
                       std::to_string(nowMs)});
    if (!r || r->type != REDIS_REPLY_STRING) return std::nullopt;
    if (r->len == 0) return Seating{};
    return ParseSeating(std::string(r->str, r->len));
  }

  std::optional<Seating> Unseat(const std::string& room, const std::string& userId, const std::string& node) override {
    Reply r = Command({"EVAL", kUnseatScript, "0", room, userId, node, kPrefix});
    if (!r || r->type != REDIS_REPLY_STRING || r->len == 0) return std::nullopt;
    return ParseSeating(std::string(r->str, r->len));
  }

  void Close(const std::string& lobbyId, int maxp, const std::string& room) override {
    Command({"LREM", std::string(kPrefix) + "open:" + lobbyId + ":" + std::to_string(maxp), "0", room});
  }

  void Send(const std::string& node, const std::string& message) override {
    std::lock_guard lock(sendMutex_);
    Command({"EVAL", kPushScript, "1", std::string(kPrefix) + "q:" + node, Seal(message), kQueueTtlMs});
  }
  void SendAll(const std::string& message) override {
    std::lock_guard lock(sendMutex_);
    Command({"EVAL", kPushAllScript, "0", kPrefix, node_, Seal(message), kQueueTtlMs});
  }
  void OnMessage(std::function<void(const std::string&)> receiver) override { receiver_ = std::move(receiver); }
  void OnTick(std::function<void()> tick) override { tick_ = std::move(tick); }

  bool Alive(const std::string& node) override {
    if (node == node_) return true;
    // Redis out of reach, or back so lately that the others may not have beaten into it yet
    // (heartbeats lapse while Redis is down), tells nothing about the node: alive.
    if (!Up() || MsSince(reachedAt_) < kHeartbeatMs + 1000) return true;
    Reply r = Command({"EXISTS", std::string(kPrefix) + "node:" + node});
    return !r || r->type != REDIS_REPLY_INTEGER || r->integer == 1;
  }

  bool Up() const override { return listening_ && commandsUp_; }

  void Start() override {
    listening_ = true;
    heardAt_ = NowMs();
    running_ = true;
    listener_ = std::thread([this] { Listen(); });
    beater_ = std::thread([this] { BeatLoop(); });
  }

  void Stop() override {
    // Not woken: the listener ends after its current wait (kTakeWait), never between taking a
    // message and removing it from the taking list, which the next run would hand on again.
    if (!running_.exchange(false)) return;
    if (listener_.joinable()) listener_.join();
    if (beater_.joinable()) beater_.join();
    Command({"DEL", std::string(kPrefix) + "node:" + node_});
    Command({"SREM", std::string(kPrefix) + "nodes", node_});
  }

 private:
  Reply Command(const std::vector<std::string>& args) {
    std::vector<const char*> argv;
    std::vector<std::size_t> lens;
    for (const auto& a : args) {
      argv.push_back(a.data());
      lens.push_back(a.size());
    }
    std::lock_guard lock(commandMutex_);
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (!commands_ || commands_->err) {
        try {
          commands_ = Open(host_, port_);
          reachedAt_ = NowMs();
        } catch (const std::exception&) {
          commandsUp_ = false;
          return nullptr;
        }
      }
      Reply r(static_cast<redisReply*>(redisCommandArgv(commands_.get(), static_cast<int>(argv.size()), argv.data(), lens.data())));
      if (r) {
        commandsUp_ = true;
        return r;
      }
    }
    commandsUp_ = false;
    return nullptr;
  }

  static std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
  static std::int64_t MsSince(const std::atomic<std::int64_t>& at) { return NowMs() - at.load(); }

  // The node's heartbeat, and a ping on its own queue that tells the listener it still hears.
  void Beat() {
    Command({"SET", std::string(kPrefix) + "node:" + node_, "1", "PX", std::to_string(kHeartbeatMs)});
    Command({"SADD", std::string(kPrefix) + "nodes", node_});
    Send(node_, kPing);
  }

  void BeatLoop() {
    auto next = std::chrono::steady_clock::now();
    while (running_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (std::chrono::steady_clock::now() < next) continue;
      next += std::chrono::seconds(1);
      Beat();
      // A listener that hears not even its own pings is dead, whatever its socket says (a
      // Redis that restarted, a connection cut without a word): it starts afresh.
      if (listening_ && commandsUp_ && MsSince(heardAt_) > kHeartbeatMs) {
        listening_ = false;
        WakeListener();
      }
      if (tick_) tick_();
    }
  }

  void WakeListener() {
    std::lock_guard lock(listenMutex_);
    if (listen_) shutdown(listen_->fd, SHUT_RDWR);  // wakes the listener out of its read
  }

  // Numbered in the order of sending (the caller holds sendMutex_).
  std::string Seal(const std::string& message) {
    return node_ + " " + run_ + " " + std::to_string(++sent_) + "\n" + message;
  }

  // Drains the node's queue in the order messages were put on it. Each is moved to a list of
  // its own ("taking") and removed from there once handed on, so a message whose reply a cut
  // link lost is still there to take again; one handed on before is dropped by its number.
  void Listen() {
    const std::string queue = std::string(kPrefix) + "q:" + node_;
    const std::string taking = queue + ":taking";
    redisSetTimeout(listen_.get(), kListenTimeout);
    // What a cut (or an earlier run of this node) left half taken comes first.
    auto takeUpLeftovers = [&] {
      Reply left(static_cast<redisReply*>(redisCommand(listen_.get(), "LRANGE %s 0 -1", taking.c_str())));
      if (left && left->type == REDIS_REPLY_ARRAY)
        for (std::size_t i = 0; i < left->elements; ++i) HandOn(*left->element[i]);
      Reply gone(static_cast<redisReply*>(redisCommand(listen_.get(), "DEL %s", taking.c_str())));
      if (!gone) listening_ = false;
    };
    takeUpLeftovers();
    while (running_) {
      if (!listening_) {
        if (Reconnect()) takeUpLeftovers();
        continue;
      }
      Reply r(static_cast<redisReply*>(
          redisCommand(listen_.get(), "BLMOVE %s %s LEFT RIGHT %s", queue.c_str(), taking.c_str(), kTakeWait)));
      if (!r || r->type == REDIS_REPLY_ERROR) {
        listening_ = false;
        continue;
      }
      if (r->type != REDIS_REPLY_STRING) continue;  // a second without messages
      heardAt_ = NowMs();
      HandOn(*r);
      Reply done(static_cast<redisReply*>(redisCommand(listen_.get(), "LPOP %s", taking.c_str())));
      if (!done) listening_ = false;
    }
  }

  void HandOn(const redisReply& item) {
    if (item.type != REDIS_REPLY_STRING) return;
    auto e = OpenEnvelope(item.str, item.len);
    if (!e) return;
    auto& last = handedOn_[e->sender];
    if (last.first == e->run && e->number <= last.second) return;  // had it already
    last = {e->run, e->number};
    if (e->message != kPing && receiver_) receiver_(e->message);
  }

  // What was put on the queue meanwhile waits there (unless Redis itself lost it); the
  // heartbeat goes on, so the others keep this node's seats.
  bool Reconnect() {
    Context fresh;
    try {
      fresh = Open(host_, port_);
    } catch (const std::exception&) {
    }
    if (!fresh) {
      for (int i = 0; i < 5 && running_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      return false;
    }
    redisSetTimeout(fresh.get(), kListenTimeout);
    {
      std::lock_guard lock(listenMutex_);
      listen_ = std::move(fresh);
    }
    heardAt_ = NowMs();
    if (!running_) return false;
    listening_ = true;
    return true;
  }

  const std::string host_;
  const int port_;
  const std::string node_;
  const std::string run_;  // this process's run, beside the numbers of what it sends
  std::mutex sendMutex_;   // numbers go out in their order
  std::uint64_t sent_ = 0;
  // By sender: the run and number of the last message handed on (the listener's own).
  std::unordered_map<std::string, std::pair<std::string, std::uint64_t>> handedOn_;
  std::mutex commandMutex_;
  Context commands_;
  std::mutex listenMutex_;  // the listener replaces listen_; others only wake it
  Context listen_;
  std::atomic<bool> listening_{false};
  std::atomic<bool> commandsUp_{true};
  std::atomic<std::int64_t> heardAt_{0};    // the last message taken off the queue
  std::atomic<std::int64_t> reachedAt_{0};  // the command connection last (re)opened
  std::function<void(const std::string&)> receiver_;
  std::function<void()> tick_;
  std::atomic<bool> running_{false};
  std::thread listener_;
  std::thread beater_;
};

}  // namespace

std::shared_ptr<Cluster> ConnectRedisCluster(const std::string& host, int port, std::string nodeId) {
  // hiredis writes with plain write(): a link that Redis closed, or that we shut to wake the
  // listener, would otherwise end the process with SIGPIPE instead of failing the command. The
  // rest of the service sends with MSG_NOSIGNAL, so nothing else changes.
  std::signal(SIGPIPE, SIG_IGN);
  return std::make_shared<RedisCluster>(host, port, std::move(nodeId));
}

}  // namespace realtime
