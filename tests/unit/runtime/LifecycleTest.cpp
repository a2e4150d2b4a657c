// Behaviour calls, destruction, delayed calls and callbacks that die with their owner.
#include <gtest/gtest.h>

#include <thread>

#include "Harness.h"

using namespace engine;
using testing_runtime::Harness;
using testing_runtime::Recorder;
using Log = std::vector<std::string>;

// Drives a headless app one frame at a time and compares the recorded calls with the expected
// order. Recorder appends its events to a log shared with the test, and Harness moves the clock
// before it runs a frame. The tests go from creation and activation, through destruction, to
// delayed calls, bound callbacks and update hooks. A common thread is timing: Awake and the
// effects of Destroy on lookups show at once, while Start, OnDestroy and posted callbacks wait for
// a frame. The log is declared before the harness, so it outlives the behaviours that write to it.
TEST(Lifecycle, AwakeAtOnceStartBeforeTheFirstStepAndUpdate) {
  Log log;
  Harness h;
  auto* r = h.app.CreateObject("a")->AddComponent<Recorder>(log, "a");
  r->logUpdates = true;
  EXPECT_EQ(log, Log{"a:Awake"});
  h.Frame(0.02);
  // This shorter frame brings an Update but no FixedUpdate, because 0.01 seconds do not fill
  // another fixed step.
  h.Frame(0.01);
  EXPECT_EQ(log, (Log{"a:Awake", "a:Start", "a:FixedUpdate", "a:Update", "a:Update"}));
}

TEST(Lifecycle, InactiveObjectsWaitForAwakeAndGetNoUpdates) {
  Log log;
  Harness h;
  GameObject* panel = h.app.CreateObject("panel");
  GameObject* row = panel->CreateChild("row");
  panel->SetActive(false);
  // The row is active itself but its parent is not, so even Awake is held back. It then runs
  // inside SetActive, without waiting for a frame, and Start follows in the next frame.
  auto* r = row->AddComponent<Recorder>(log, "row");
  EXPECT_TRUE(row->activeSelf());
  EXPECT_FALSE(row->activeInHierarchy());
  h.Run(0.1);
  EXPECT_TRUE(log.empty());
  panel->SetActive(true);
  EXPECT_EQ(log, Log{"row:Awake"});
  h.Frame(0.02);
  EXPECT_EQ(log, (Log{"row:Awake", "row:Start"}));
  EXPECT_EQ(r->updates, 1);
  // Switching off the behaviour stops its updates while its object stays active.
  r->enabled = false;
  h.Frame(0.02);
  EXPECT_EQ(r->updates, 1);
}

namespace {
// Adds a sibling behaviour from its Update and destroys a victim from it.
class Spawner : public Behaviour {
 public:
  // The null check limits a Spawner to one sibling. As the sibling is a Spawner too, its own
  // spawned pointer tells whether it has been updated.
  void Update() override {
    if (spawned == nullptr) spawned = gameObject()->AddComponent<Spawner>();
  }
  Spawner* spawned = nullptr;
};
}  // namespace

// After the first frame there are two behaviours, and the second has not run yet. A phase that
// also walked the newly added ones would go on adding siblings without end.
TEST(Lifecycle, WhatAPhaseAddsRunsFromTheNextFrame) {
  Harness h;
  auto* first = h.app.CreateObject("a")->AddComponent<Spawner>();
  h.Frame(0.01);
  ASSERT_NE(first->spawned, nullptr);
  EXPECT_EQ(first->spawned->spawned, nullptr);  // not updated in the frame it was made
  h.Frame(0.01);
  EXPECT_NE(first->spawned->spawned, nullptr);
}

TEST(Lifecycle, DestroyIsDeferredAndOnDestroyRunsOnce) {
  Log log;
  Harness h;
  GameObject* a = h.app.CreateObject("a");
  a->CreateChild("child")->AddComponent<Recorder>(log, "child");
  a->AddComponent<Recorder>(log, "a");
  log.clear();
  Destroy(a);
  // The second call must change nothing: the log below holds one OnDestroy per behaviour.
  Destroy(a);
  EXPECT_TRUE(a->destroyed());
  // Lookups stop finding the object at once, though OnDestroy waits for the next frame and is then
  // called on the parent before the child, even though the child's recorder was added first.
  EXPECT_EQ(h.app.FindRoot("a"), nullptr);
  EXPECT_TRUE(log.empty());
  h.Frame(0.01);
  EXPECT_EQ(log, (Log{"a:OnDestroy", "child:OnDestroy"}));
  EXPECT_EQ(h.app.roots().size(), 0u);
  EXPECT_EQ(h.app.behaviourCount(), 0u);
}

TEST(Lifecycle, DestroyingOneComponentKeepsItsObject) {
  Log log;
  Harness h;
  GameObject* a = h.app.CreateObject("a");
  auto* r = a->AddComponent<Recorder>(log, "r");
  Destroy(r);
  // The component is hidden from GetComponent straight away and leaves the component list during
  // the next frame. Its object remains a root.
  EXPECT_EQ(a->GetComponent<Recorder>(), nullptr);
  h.Frame(0.01);
  EXPECT_EQ(log, (Log{"r:Awake", "r:OnDestroy"}));
  EXPECT_TRUE(a->components().empty());
  EXPECT_EQ(h.app.FindRoot("a"), a);
}

namespace {
// Destroys its target from Update: the target's due calls in the same frame must not run.
class Killer : public Behaviour {
 public:
  void Update() override {
    if (target) Destroy(target->gameObject());
    // Clearing the pointer makes this happen once. A later Update would otherwise use a behaviour
    // that has already been removed.
    target = nullptr;
  }
  Behaviour* target = nullptr;
};
}  // namespace

// A destroyed panel never gets a timer, a routine resumption or a network answer,
// however the destruction and the due moment fall.
TEST(Lifecycle, DestroyedBehaviourReceivesNothingMore) {
  struct Case {
    const char* name;
    bool destroyInSameFrame;  // from another behaviour's Update in the due frame
  };
  for (const Case c : {Case{"destroyed earlier", false}, Case{"destroyed in the due frame", true}}) {
    SCOPED_TRACE(c.name);
    Log log;
    Harness h;
    auto* victim = h.app.CreateObject("panel")->AddComponent<Recorder>(log, "panel");
    auto* killer = h.app.CreateObject("killer")->AddComponent<Killer>();
    int calls = 0, resumed = 0, answers = 0, promised = 0;
    victim->Invoke("Timer", 0.5, [&] { ++calls; });
    victim->InvokeRepeating("Tick", 0.1, 0.1, [&] { ++calls; });
    // The routine gets its counter as a parameter, not a capture: parameters live in the
    // coroutine's frame, while the temporary lambda is gone after this statement.
    victim->StartCoroutine([](int& n) -> Routine {
      co_await WaitSeconds{0.5};
      ++n;
    }(resumed));
    Promise<int> answer;
    victim->StartCoroutine([](Promise<int> p, int& n) -> Routine {
      n += co_await p;
    }(answer, promised));

    h.Run(0.45, 0.05);
    EXPECT_EQ(calls, 4);  // the ticks at 0.1 .. 0.4
    // Starting again from zero leaves out the four ticks that ran while the panel was alive, so
    // the later check counts what arrives after its destruction.
    calls = 0;
    // Bound while the victim still lives, so the wrapper itself has to notice the destruction when
    // it is called later.
    auto bound = victim->Bind([&] { ++answers; });

    if (c.destroyInSameFrame) {
      killer->target = victim;
      h.Frame(0.05);  // game time 0.5: the timer, the tick and the wait are all due now
    } else {
      Destroy(victim->gameObject());
    }
    // The answers arrive afterwards, on a worker thread.
    std::thread worker([&] {
      h.app.mainQueue().Post(bound);
      h.app.mainQueue().Post([answer] { answer.Fulfil(7); });
    });
    // Joining first ensures that both posts are queued before the next frame, so the result does
    // not depend on thread timing.
    worker.join();
    h.Run(1.0, 0.05);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(resumed, 0);
    EXPECT_EQ(promised, 0);
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(log.back(), "panel:OnDestroy");
  }
}

TEST(Lifecycle, LiveOwnerGetsItsBoundCallbacks) {
  Harness h;
  auto* b = h.app.CreateObject("a")->AddComponent<Behaviour>();
  int got = 0;
  std::thread worker([&] { h.app.mainQueue().Post(b->Bind([&] { ++got; })); });
  worker.join();
  h.Frame(0.01);
  EXPECT_EQ(got, 1);
  auto handler = b->Bind([&](int v) { got += v; });
  handler(5);
  // No frame runs between Destroy and the second call, so the wrapper must go dead at once: 1 + 5
  // stays 6 and does not become 11.
  Destroy(b);
  handler(5);
  EXPECT_EQ(got, 6);
}

TEST(DelayedCalls, ByNameRepeatingCancelAndOrder) {
  Harness h;
  auto* b = h.app.CreateObject("a")->AddComponent<Behaviour>();
  std::vector<std::string> calls;
  // Exposing a name lets Invoke find the function without being handed one. The time is logged in
  // rounded tenths, so 2.0 seconds reads as foul@20 whatever small error the summed steps carry.
  b->Expose("ShowFoulMessage", [&] { calls.push_back("foul@" + std::to_string(static_cast<int>(h.app.time().time * 10 + 0.5))); });
  b->Expose("Tick", [&] { calls.push_back("tick"); });
  b->Invoke("ShowFoulMessage", 2.0);
  b->InvokeRepeating("Tick", 1.0, 3.0);  // 1, 4, 7, ...
  EXPECT_TRUE(b->IsInvoking());
  EXPECT_TRUE(b->IsInvoking("Tick"));
  EXPECT_FALSE(b->IsInvoking("Other"));
  // Ticks fall due at 1, 4 and 7 seconds and the message at 2, which gives tick, foul, tick, tick
  // within 7.5 seconds.
  h.Run(7.5, 0.1);
  EXPECT_EQ(calls, (std::vector<std::string>{"tick", "foul@20", "tick", "tick"}));
  b->CancelInvoke("Tick");
  EXPECT_FALSE(b->IsInvoking());
  h.Run(5, 0.1);
  EXPECT_EQ(calls.size(), 4u);

  // Due in the same frame: earlier due time first, then the order they were asked for.
  calls.clear();
  b->Invoke("b", 0.05, [&] { calls.push_back("b"); });
  b->Invoke("a", 0.02, [&] { calls.push_back("a"); });
  b->Invoke("c", 0.05, [&] { calls.push_back("c"); });
  // One long frame passes all three due times, so the order comes from sorting by time: "a" at
  // 0.02, then "b" before "c", which share 0.05.
  h.Frame(0.1);
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(DelayedCalls, CallsMadeOrCancelledFromACallback) {
  Harness h;
  auto* b = h.app.CreateObject("a")->AddComponent<Behaviour>();
  std::vector<std::string> calls;
  b->Invoke("first", 0.0, [&] {
    calls.push_back("first");
    b->Invoke("again", 0.0, [&] { calls.push_back("again"); });  // next frame, not now
    // The second call is already due in this frame, yet cancelling it from the first one still
    // keeps it from running.
    b->CancelInvoke("second");
  });
  b->Invoke("second", 0.0, [&] { calls.push_back("second"); });
  h.Frame(0.01);
  EXPECT_EQ(calls, std::vector<std::string>{"first"});
  h.Frame(0.01);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "again"}));
}

// The notices arrive without a frame in between, so they reach a behaviour that has had Awake but
// not yet Start.
TEST(Lifecycle, ApplicationNoticesReachAwakeBehaviours) {
  Log log;
  Harness h;
  h.app.CreateObject("a")->AddComponent<Recorder>(log, "a");
  log.clear();
  h.app.NotifyPause(true);
  h.app.NotifyFocus(false);
  h.app.NotifyPause(false);
  h.app.NotifyQuit();
  EXPECT_EQ(log, (Log{"a:Pause", "a:Blur", "a:Resume", "a:Quit"}));
}

TEST(Lifecycle, UpdateHooksRunAfterUpdatesUntilDropped) {
  Log log;
  Harness h;
  auto* r = h.app.CreateObject("a")->AddComponent<Recorder>(log, "a");
  r->logUpdates = true;
  int hooked = 0;
  {
    // The returned handle keeps the hook alive, and leaving the block drops it. Ignoring the
    // result would end the subscription at once.
    auto sub = h.app.OnUpdate([&] {
      ++hooked;
      log.push_back("hook");
    });
    // Two frames of 0.005 seconds stay below a fixed step, which keeps FixedUpdate out of the
    // expected log.
    h.Frame(0.005);
  }
  h.Frame(0.005);
  EXPECT_EQ(hooked, 1);
  EXPECT_EQ(log, (Log{"a:Awake", "a:Start", "a:Update", "hook", "a:Update"}));
}
