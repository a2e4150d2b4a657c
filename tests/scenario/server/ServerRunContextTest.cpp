// An I/O thread that looks for work before it sleeps: work posted while it looks, and long after
// it fell asleep, runs in order; a stop or the end of its work ends it, looking or asleep.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include "core/RunContext.h"

namespace {

using namespace std::chrono_literals;

class RunSpinningTest : public ::testing::TestWithParam<int> {
 protected:
  std::chrono::microseconds spin() const { return std::chrono::microseconds(GetParam()); }
};

TEST_P(RunSpinningTest, RunsWorkPostedWhileItLooksAndAfterItSleptThenStops) {
  boost::asio::io_context context(1);
  auto guard = boost::asio::make_work_guard(context);
  std::vector<int> ran;  // touched on the context's thread only
  std::thread runner([&] { server::RunSpinning(context, spin()); });

  // Within the spin window, then once it has surely gone to sleep, then a burst.
  for (int i = 0; i < 3; ++i) boost::asio::post(context, [&ran, i] { ran.push_back(i); });
  std::this_thread::sleep_for(50ms);
  boost::asio::post(context, [&ran] { ran.push_back(3); });
  std::this_thread::sleep_for(50ms);
  std::promise<void> burstDone;
  for (int i = 4; i < 100; ++i) boost::asio::post(context, [&ran, i] { ran.push_back(i); });
  boost::asio::post(context, [&burstDone] { burstDone.set_value(); });
  ASSERT_EQ(burstDone.get_future().wait_for(5s), std::future_status::ready);

  // Asleep again when stopped: the stop wakes it and it returns.
  std::this_thread::sleep_for(20ms);
  context.stop();
  runner.join();
  ASSERT_EQ(ran.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(ran[static_cast<std::size_t>(i)], i);
}

TEST_P(RunSpinningTest, ReturnsWhenItsWorkRunsOut) {
  boost::asio::io_context context(1);
  bool ran = false;
  boost::asio::post(context, [&ran] { ran = true; });
  auto done = std::async(std::launch::async, [&] { server::RunSpinning(context, spin()); });
  ASSERT_EQ(done.wait_for(5s), std::future_status::ready);
  EXPECT_TRUE(ran);
}

TEST_P(RunSpinningTest, AStopWhileItLooksEndsIt) {
  boost::asio::io_context context(1);
  auto guard = boost::asio::make_work_guard(context);
  // Posted work stops the context from its own thread, inside the spin window.
  boost::asio::post(context, [&context] { context.stop(); });
  auto done = std::async(std::launch::async, [&] { server::RunSpinning(context, spin()); });
  ASSERT_EQ(done.wait_for(5s), std::future_status::ready);
}

// Plain run, the shipped window, and a window longer than the whole test's pauses.
INSTANTIATE_TEST_SUITE_P(Windows, RunSpinningTest, ::testing::Values(0, 200, 1'000'000));

}  // namespace
