/*
 * Drives an I/O context on the calling thread by polling and yielding, and blocks in run_one only
 * when the spin time has passed and no answer is awaited. The count of awaited answers is per
 * thread.
 */
#include "core/RunContext.h"

#include <thread>

namespace server {

namespace {
thread_local int t_awaitingAnswers = 0;
}  // namespace

void BeginAwaitingAnswer() { ++t_awaitingAnswers; }
void EndAwaitingAnswer() { --t_awaitingAnswers; }

void RunSpinning(boost::asio::io_context& context, std::chrono::microseconds spin) {
  if (spin <= std::chrono::microseconds::zero()) {
    context.run();
    return;
  }
  using Clock = std::chrono::steady_clock;
  auto lastWork = Clock::now();
  while (!context.stopped()) {
    if (context.poll() > 0) {
      lastWork = Clock::now();
    } else if (context.stopped()) {
      // poll() itself stops the context once no work is left.
      break;
    } else if (t_awaitingAnswers > 0 || Clock::now() - lastWork < spin) {
      std::this_thread::yield();
    } else if (context.run_one() > 0) {  // sleeps until the next handler
      lastWork = Clock::now();
    }
  }
}

}  // namespace server
