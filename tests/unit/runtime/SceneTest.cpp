// Screens by name, background loads with held activation, persistent objects, single instances.
#include <gtest/gtest.h>

#include "Harness.h"
#include "engine/runtime/SingleInstance.h"

using namespace engine;
using testing_runtime::Harness;
using testing_runtime::Recorder;
using Log = std::vector<std::string>;

namespace {

// Loads named screens into a headless app and checks what is torn down, what stays and which copy
// of a single-instance behaviour wins. Screens registers three builders, and each of them makes a
// root with a recording panel plus one more DataManager object. Loading a second screen therefore
// puts Claim to the test: the first copy counts a claim, a later one returns early. The claim
// counter is static and carries over between tests, so tests that read it set it to zero first.
class DataManager : public SingleInstance<DataManager> {
 public:
  void Awake() override {
    if (!Claim()) return;
    ++claims;
  }
  static inline int claims = 0;
};

// A screen-scoped controller with the static under another name.
class TestSocketIO : public Behaviour {
 public:
  static inline TestSocketIO* Instace = nullptr;
  // The slot is passed in by reference, so the helpers work with a static of whatever name the
  // class uses. Claiming in Awake and releasing in OnDestroy ties the slot to the life of the
  // object.
  void Awake() override { ClaimInstance(this, Instace); }
  void OnDestroy() override { ReleaseInstance(this, Instace); }
};

struct Screens {
  // Declared before the harness so that it is destroyed after it: the recorders hold a reference
  // to this log and may still write while the app shuts down.
  Log log;
  Harness h;
  Screens() {
    for (const char* name : {"Splash", "Main", "Carrom"}) {
      // The builder keeps this for later loads, so a Screens object must stay where it was
      // constructed. The captured name points to a string literal, which lasts for the whole
      // program.
      h.app.RegisterScene(name, [this, name](App& app) {
        GameObject* root = app.CreateObject(name);
        root->CreateChild("panel")->AddComponent<Recorder>(log, name);
        app.CreateObject("DataManager")->AddComponent<DataManager>();
      });
    }
  }
};

}  // namespace

TEST(Scenes, LoadReplacesTheScreenButKeepsPersistentObjects) {
  Screens s;
  DataManager::claims = 0;
  ASSERT_TRUE(s.h.app.LoadScene("Splash"));
  EXPECT_EQ(s.h.app.sceneName(), "Splash");
  GameObject* keeper = s.h.app.CreateObject("SoundManager");
  DontDestroyOnLoad(keeper);
  GameObject* child = keeper->CreateChild("music");
  // Persistence belongs to roots, so the child is detached from its parent and is found below as a
  // root of its own.
  DontDestroyOnLoad(child);  // not a root: becomes one
  EXPECT_EQ(child->parent(), nullptr);

  s.h.Frame(0.02);
  ASSERT_TRUE(s.h.app.LoadScene("Main"));
  EXPECT_NE(s.h.app.Find("Main/panel"), nullptr);
  EXPECT_EQ(s.h.app.Find("Splash"), nullptr);
  EXPECT_EQ(s.h.app.FindRoot("SoundManager"), keeper);
  EXPECT_EQ(s.h.app.FindRoot("music"), child);
  EXPECT_TRUE(keeper->persistent());
  // Outside a frame the load takes effect at once, and the old panel gets OnDestroy before the new
  // one gets Awake.
  EXPECT_EQ(s.log, (Log{"Splash:Awake", "Splash:Start", "Splash:OnDestroy", "Main:Awake"}));
  // An unknown name is refused before anything is torn down, so the current screen stays.
  EXPECT_FALSE(s.h.app.LoadScene("Nowhere"));
  EXPECT_EQ(s.h.app.sceneName(), "Main");
}

TEST(Scenes, LoadAskedForInsideAFrameHappensAtItsEnd) {
  Screens s;
  s.h.app.LoadScene("Main");
  auto* b = s.h.app.Find("Main/panel")->AddComponent<Behaviour>();
  std::string seenDuringCall;
  // A delay of 0 makes the call run within the next frame, which is the point here: replacing the
  // screen at once would remove the very behaviour whose callback is running.
  b->Invoke("go", 0, [&] {
    s.h.app.LoadScene("Carrom");
    seenDuringCall = s.h.app.sceneName();
  });
  s.h.Frame(0.02);
  EXPECT_EQ(seenDuringCall, "Main");
  EXPECT_EQ(s.h.app.sceneName(), "Carrom");
  EXPECT_NE(s.h.app.Find("Carrom/panel"), nullptr);
}

TEST(Scenes, HeldActivationStopsAtNinetyPercent) {
  Screens s;
  s.h.app.LoadScene("Main");
  auto op = s.h.app.LoadSceneAsync("Carrom");
  ASSERT_NE(op, nullptr);
  // Has to be set before progress reaches 0.9, as activation would otherwise go ahead.
  op->allowActivation = false;
  bool completed = false;
  op->completed = [&] { completed = true; };
  std::vector<float> progress;
  for (int i = 0; i < 6; ++i) {
    s.h.Frame(0.02);
    progress.push_back(op->progress);
  }
  ASSERT_EQ(progress.size(), 6u);
  EXPECT_FLOAT_EQ(progress[0], 0.3f);
  EXPECT_FLOAT_EQ(progress[1], 0.6f);
  // Progress grows by 0.3 a frame, so the third frame reaches 0.9 and the remaining ones stay
  // there while the old screen is kept.
  for (int i = 2; i < 6; ++i) EXPECT_FLOAT_EQ(progress[i], 0.9f);
  EXPECT_FALSE(op->isDone);
  EXPECT_FALSE(completed);
  EXPECT_EQ(s.h.app.sceneName(), "Main");

  op->allowActivation = true;
  // A single frame after the release does the rest: progress goes to 1, the screen changes and the
  // completed callback runs.
  s.h.Frame(0.02);
  EXPECT_TRUE(op->isDone);
  EXPECT_FLOAT_EQ(op->progress, 1.0f);
  EXPECT_TRUE(completed);
  EXPECT_EQ(s.h.app.sceneName(), "Carrom");
  EXPECT_EQ(s.h.app.LoadSceneAsync("Nowhere"), nullptr);
}

TEST(Scenes, ALaterCopyOfASingleInstanceRemovesItself) {
  Screens s;
  DataManager::claims = 0;
  s.h.app.LoadScene("Splash");
  DataManager* first = DataManager::Instance;
  ASSERT_NE(first, nullptr);
  s.h.app.LoadScene("Main");  // builds a second DataManager
  // The refused copy is removed by a frame, so one is run after each load before the copies are
  // counted.
  s.h.Frame(0.02);
  s.h.app.LoadScene("Splash");
  s.h.Frame(0.02);
  EXPECT_EQ(DataManager::Instance, first);
  EXPECT_EQ(DataManager::claims, 1);
  int copies = 0;
  // The comparison adds 1 for a root with that name and 0 otherwise.
  for (const auto& root : s.h.app.roots()) copies += root->name() == "DataManager";
  EXPECT_EQ(copies, 1);
  // This is what carries the first copy through the loads; the test itself does not mark it as
  // persistent.
  EXPECT_TRUE(first->gameObject()->persistent());

  // Screen-scoped slot under its own name: cleared when its screen goes.
  GameObject* holder = s.h.app.CreateObject("socket");
  auto* sock = holder->AddComponent<TestSocketIO>();
  EXPECT_EQ(TestSocketIO::Instace, sock);
  auto* copy = s.h.app.CreateObject("socket2")->AddComponent<TestSocketIO>();
  // The copy is marked as destroyed already within its Awake, before AddComponent returns, and the
  // slot keeps the first behaviour.
  EXPECT_TRUE(copy->destroyed());
  Destroy(holder);
  // Both the refused copy and the holder are removed in this frame, after which the slot is empty
  // for a later screen to claim.
  s.h.Frame(0.02);
  EXPECT_EQ(TestSocketIO::Instace, nullptr);
}
