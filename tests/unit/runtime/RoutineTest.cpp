// Step sequences: waits, nesting, stopping, and answers handed in by callbacks.
#include <gtest/gtest.h>

#include <stdexcept>

#include "Harness.h"

using namespace engine;
using testing_runtime::Harness;

namespace {

// Runs coroutines on a behaviour and checks in which frame, and in what order, they get past their
// waits. StartCoroutine runs a routine up to its first wait before it returns; later frames resume
// it when the wait is over. Steps passes through the kinds of wait in turn and ends by awaiting
// Child, while the later tests cover stopping, promises and exceptions. The routines write through
// references to the test's locals, so those must outlive the frames that resume them.
Routine Child(std::vector<std::string>& log) {
  log.push_back("child in");
  co_await NextFrame{};
  log.push_back("child out");
}

// The flag is a reference because WaitUntil has to see the test change it later; a copy would stay
// false and the routine would wait forever.
Routine Steps(std::vector<std::string>& log, const App& app, const bool& flag) {
  log.push_back("start@" + std::to_string(app.time().frameCount));
  co_await NextFrame{};
  log.push_back("next@" + std::to_string(app.time().frameCount));
  co_await WaitSeconds{0.1};
  log.push_back("seconds@" + std::to_string(app.time().frameCount));
  co_await WaitUntil{[&] { return flag; }};
  log.push_back("until@" + std::to_string(app.time().frameCount));
  co_await Child(log);
  log.push_back("end@" + std::to_string(app.time().frameCount));
}

}  // namespace

TEST(Routines, RunToTheFirstWaitThenOnePhasePerFrame) {
  Harness h;
  auto* b = h.app.CreateObject("a")->AddComponent<Behaviour>();
  std::vector<std::string> log;
  bool flag = false;
  Coroutine c = b->StartCoroutine(Steps(log, h.app, flag));
  EXPECT_EQ(log, std::vector<std::string>{"start@0"});
  // The timed wait begins in frame 1 at 0.02 s and so ends at 0.12 s, which is frame 6. The flag
  // is still false in frames 7 and 8.
  for (int i = 0; i < 8; ++i) h.Frame(0.02);  // frames 1..8; 0.1 s passes during frame 6
  flag = true;
  for (int i = 0; i < 4; ++i) h.Frame(0.02);
  // Awaiting the child starts it in the same frame, 9. When it finishes in frame 10 the caller
  // goes on at once, so nesting costs no extra frame.
  EXPECT_EQ(log, (std::vector<std::string>{"start@0", "next@1", "seconds@6", "until@9", "child in",
                                           "child out", "end@10"}));
  EXPECT_FALSE(c.Running());
}

TEST(Routines, StoppedRoutinesNeverResume) {
  Harness h;
  auto* b = h.app.CreateObject("a")->AddComponent<Behaviour>();
  int a = 0, c = 0, self = 0;
  // The lambda captures nothing and takes its counter as a parameter, so the suspended routine
  // does not depend on the lambda object.
  auto loop = [](int& n) -> Routine {
    for (;;) {
      ++n;
      co_await NextFrame{};
    }
  };
  Coroutine first = b->StartCoroutine(loop(a));
  b->StartCoroutine(loop(c));
  b->StartCoroutine([](Behaviour* owner, int& n) -> Routine {
    ++n;
    // Stopping cannot cut into running code: the statement after it still runs, giving 2, and the
    // wait that follows is where the routine ends.
    owner->StopAllCoroutines();  // stops itself too, at its next wait
    ++n;
    co_await NextFrame{};
    ++n;
  }(b, self));
  EXPECT_EQ(self, 2);
  h.Frame(0.01);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(c, 1);
  EXPECT_EQ(self, 2);
  EXPECT_FALSE(first.Running());

  Coroutine again = b->StartCoroutine(loop(a));
  b->StartCoroutine(loop(c));
  b->StopCoroutine(again);
  h.Frame(0.01);
  h.Frame(0.01);
  // The count was 1 from before, and the restarted loop added 1 before it was stopped. The other
  // loop adds 1 at its start and 1 in each of two frames, going from 1 to 4.
  EXPECT_EQ(a, 2);  // only its first run
  EXPECT_EQ(c, 4);
}

TEST(Routines, AnswersResumeInTheOrderTheyArrive) {
  Harness h;
  auto* b = h.app.CreateObject("a")->AddComponent<Behaviour>();
  std::vector<std::string> log;
  Promise<std::string> first, second;
  Promise<> done;
  // The promise and tag are taken by value so that the routine owns them across the wait. Copies
  // of a promise share one answer, so fulfilling the test's copy wakes the routine.
  auto wait = [](Promise<std::string> p, std::string tag, std::vector<std::string>& out) -> Routine {
    std::string v = co_await p;
    out.push_back(tag + "=" + v);
  };
  b->StartCoroutine(wait(first, "first", log));
  b->StartCoroutine(wait(second, "second", log));
  b->StartCoroutine([](Promise<> p, std::vector<std::string>& out) -> Routine {
    co_await p;
    out.push_back("done");
  }(done, log));
  h.Frame(0.01);
  EXPECT_TRUE(log.empty());
  h.app.mainQueue().Post([=] { second.Fulfil("B"); });
  h.app.mainQueue().Post([=] { first.Fulfil("A"); });
  // The first answer stands; a second one neither changes the value nor resumes the routine again.
  h.app.mainQueue().Post([=] { first.Fulfil("again"); });  // ignored
  h.app.mainQueue().Post([=] { done.Fulfil(); });
  h.Frame(0.01);
  EXPECT_EQ(log, (std::vector<std::string>{"second=B", "first=A", "done"}));

  // Already fulfilled: the await does not suspend.
  Promise<int> ready;
  ready.Fulfil(3);
  int got = 0;
  b->StartCoroutine([](Promise<int> p, int& out) -> Routine { out = co_await p; }(ready, got));
  // No frame has run since the start, so the value can only have come from the await going
  // straight through.
  EXPECT_EQ(got, 3);
}

TEST(Routines, AnExceptionEndsOnlyItsRoutine) {
  Harness h;
  auto* b = h.app.CreateObject("a")->AddComponent<Behaviour>();
  int after = 0, other = 0;
  auto failing = []() -> Routine {
    co_await NextFrame{};
    throw std::runtime_error("bad answer");
  };
  // The lambda is passed in by value and kept in the caller's frame, so it is still there while
  // the inner routine is suspended.
  b->StartCoroutine([](decltype(failing) f, int& n) -> Routine {
    co_await f();
    ++n;  // never: the failure ends the caller too
  }(failing, after));
  b->StartCoroutine([](int& n) -> Routine {
    co_await NextFrame{};
    co_await NextFrame{};
    ++n;
  }(other));
  // Three frames cover the throw in the first and the second wait of the other routine, whose
  // count shows that the exception did not stop the frame loop.
  for (int i = 0; i < 3; ++i) h.Frame(0.01);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(other, 1);
}
