// Two nodes' links to one Redis server, without the rest of the service: what one node sends
// the other receives in order, including what was sent while the other was away.
#include <gtest/gtest.h>
#include <hiredis.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "realtime/Cluster.h"
#include "testsupport/RedisServer.h"

namespace {

// What a node received, as its one receiving thread hands it over.
class Inbox {
 public:
  std::function<void(const std::string&)> Receiver() {
    return [this](const std::string& m) {
      std::lock_guard lock(mutex_);
      got_.push_back(m);
      changed_.notify_all();
    };
  }
  // The first `n` messages, once there (within 10 s).
  std::vector<std::string> First(std::size_t n) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(10), [&] { return got_.size() >= n; });
    return {got_.begin(), got_.begin() + static_cast<std::ptrdiff_t>(std::min(n, got_.size()))};
  }
  std::vector<std::string> All() {
    std::lock_guard lock(mutex_);
    return got_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> got_;
};

std::vector<std::string> Numbered(int from, int to) {
  std::vector<std::string> out;
  for (int i = from; i < to; ++i) out.push_back("relay " + std::to_string(i));
  return out;
}

class ClusterQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    redis_ = testsupport::RedisServer::Shared();
    if (!redis_) GTEST_SKIP() << "Redis not available: " << testsupport::RedisServer::Problem();
    setenv("VANTRELO_REDIS_PASSWORD", testsupport::RedisServer::kPassword, 1);
    suffix_ = std::to_string(getpid()) + "-" + testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  std::shared_ptr<realtime::Cluster> Node(const std::string& name, Inbox& inbox) {
    auto node = realtime::ConnectRedisCluster("127.0.0.1", redis_->port(), name + "-" + suffix_);
    node->OnMessage(inbox.Receiver());
    node->Start();
    return node;
  }
  std::string Id(const std::string& name) const { return name + "-" + suffix_; }
  // Every connection but this one is cut, as a restarted proxy or a dropped link would.
  void CutEveryLink() {
    redisContext* c = redisConnect("127.0.0.1", redis_->port());
    ASSERT_TRUE(c != nullptr && c->err == 0);
    auto* auth = static_cast<redisReply*>(redisCommand(c, "AUTH %s", testsupport::RedisServer::kPassword));
    freeReplyObject(auth);
    auto* kill = static_cast<redisReply*>(redisCommand(c, "CLIENT KILL TYPE normal SKIPME yes"));
    ASSERT_TRUE(kill != nullptr && kill->type == REDIS_REPLY_INTEGER);
    EXPECT_GE(kill->integer, 4) << "two links of each node";
    freeReplyObject(kill);
    redisFree(c);
  }

  testsupport::RedisServer* redis_ = nullptr;
  std::string suffix_;
};

TEST_F(ClusterQueue, WhatWasSentWhileTheNodeWasAwayReachesItInOrderWhenItIsBack) {
  Inbox atX, atY, atYAgain;
  auto x = Node("x", atX);
  auto y = Node("y", atY);
  for (const auto& m : Numbered(0, 20)) x->Send(Id("y"), m);
  EXPECT_EQ(atY.First(20), Numbered(0, 20));
  // y goes away; x keeps sending; y (the same node, linked afresh) takes the rest in order.
  y->Stop();
  y.reset();
  for (const auto& m : Numbered(20, 60)) x->Send(Id("y"), m);
  y = Node("y", atYAgain);
  EXPECT_EQ(atYAgain.First(40), Numbered(20, 60));
  // A notice for all reaches every other node, not the sender.
  x->SendAll("notify everyone");
  EXPECT_EQ(atYAgain.First(41).back(), "notify everyone");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(atX.All().empty());
}

TEST_F(ClusterQueue, LinksCutMidStreamLoseNothingAndKeepTheOrder) {
  Inbox atX, atY;
  auto x = Node("x", atX);
  auto y = Node("y", atY);
  for (const auto& m : Numbered(0, 50)) x->Send(Id("y"), m);
  CutEveryLink();
  for (const auto& m : Numbered(50, 100)) {
    x->Send(Id("y"), m);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(atY.First(100), Numbered(0, 100));
  // Both take up their links again and count as up.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((!x->Up() || !y->Up()) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(x->Up());
  EXPECT_TRUE(y->Up());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(atY.All().size(), 100u) << "nothing twice";
}

}  // namespace
