// Idle frames allocate nothing: counted with a replaced global operator new.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "Harness.h"

// The replacement pair below is matched; GCC cannot see that through the inlined calls.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {
class Busy : public engine::Behaviour {
 public:
  void Update() override { sum += time().deltaTime; }
  void FixedUpdate() override { sum += 1; }
  double sum = 0;
};
}  // namespace

TEST(IdleFrame, SteadyFramesAllocateNothing) {
  testing_runtime::Harness h;
  h.app.RegisterScene("Main", [](engine::App& app) {
    engine::GameObject* root = app.CreateObject("Main");
    for (int i = 0; i < 300; ++i) root->CreateChild("row")->AddComponent<Busy>();
  });
  h.app.LoadScene("Main");
  auto hook = h.app.OnUpdate([] {});
  h.app.SetPhysicsStep([](double) {});
  h.Run(0.5);  // warm up: starts, first growth of the frame's scratch lists
  const long before = allocations.load();
  ASSERT_GT(before, 0);  // the counter does see this binary's allocations
  h.Run(2.0);
  EXPECT_EQ(allocations.load() - before, 0);
}
