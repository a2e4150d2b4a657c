// The frame loop: time, screens, objects, delayed calls and routines, in one fixed order.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/Behaviour.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Input.h"
#include "engine/runtime/Lifetime.h"
#include "engine/runtime/MainQueue.h"
#include "engine/runtime/Routine.h"
#include "engine/runtime/ScreenSettings.h"
#include "engine/runtime/Subscription.h"
#include "engine/runtime/Time.h"

namespace engine {

// A screen being loaded in the background. Loading takes a few frames (progress 0.3,
// 0.6, 0.9); with allowActivation false it holds at 0.9 until allowed, then the screen
// replaces the current one at the end of a frame: progress 1, isDone, `completed` runs.
struct AsyncOperation {
  std::string sceneName;
  float progress = 0;
  bool allowActivation = true;
  bool isDone = false;
  std::function<void()> completed;
};

// One frame, on the main thread, in this order:
//  1. time: the clock's delta, scaled by timeScale, capped at kMaxFrameTime of game time;
//  2. input: queued pointer events applied, then the input hook (OS events);
//  3. MainQueue drained (network work, in arrival order);
//  4. pending Starts; fixed steps: each kFixedStep of game time runs every FixedUpdate,
//     then the physics hook;
//  5. pending Starts; every Update, then the update hooks (tweens, animators);
//  6. due delayed calls (by due time), then routine resumptions;
//  7. end of frame: background loads step, a requested screen load happens, destroyed
//     objects go (OnDestroy);
//  8. the render hook.
// Lists that callbacks may change are walked over a snapshot: what is added during a
// phase first runs in the next one. An idle frame allocates nothing.
class App {
 public:
  using SceneBuilder = std::function<void(App&)>;

  // The clock must outlive the App.
  explicit App(Clock& clock);
  App(const App&) = delete;
  App& operator=(const App&) = delete;
  // Destroys every object (OnDestroy runs), persistent ones included.
  ~App();

  // --- Frame ---
  // Runs one frame. Main thread; not from inside a frame.
  void Frame();
  // Runs frames paced by screen().targetFrameRate until Quit. Main thread.
  void Run();
  // Asks Run to stop after the current frame. Any time, main thread.
  void Quit() { quit_ = true; }
  bool quitRequested() const { return quit_; }
  bool inFrame() const { return inFrame_; }
  // Runs outside work (a tap, a typed text) as frame work runs: a screen load it asks for
  // and what it destroys are handled when it returns (or at the frame's end when called
  // inside a frame), never under the caller's feet. Main thread.
  void Call(const std::function<void()>& work);

  // --- Time ---
  const Time& time() const { return time_; }
  // Takes effect from the next frame. Negative values are treated as 0.
  void SetTimeScale(double scale) { timeScale_ = scale < 0 ? 0 : scale; time_.timeScale = timeScale_; }
  double timeScale() const { return timeScale_; }

  // --- Services of the loop ---
  Input& input() { return input_; }
  ScreenSettings& screen() { return screen_; }
  // Thread-safe Post; drained in phase 3.
  MainQueue& mainQueue() { return queue_; }

  // Hooks the platform layers install once, before the first frame.
  void SetInputHook(std::function<void()> hook) { inputHook_ = std::move(hook); }
  // Called after each fixed step's FixedUpdates with the step length (the physics world).
  void SetPhysicsStep(std::function<void(double)> step) { physicsStep_ = std::move(step); }
  void SetRenderHook(std::function<void()> hook) { renderHook_ = std::move(hook); }
  // Runs `fn` every frame after the Updates until the handle is dropped.
  Subscription OnUpdate(std::function<void()> fn);

  // --- Screens ---
  // Registers a screen. `build` creates its root objects with CreateObject.
  void RegisterScene(std::string name, SceneBuilder build);
  bool HasScene(std::string_view name) const;
  // Replaces the current screen: its objects are destroyed (persistent ones kept), then
  // the new one is built. Inside a frame it happens at the end of that frame; outside,
  // at once. Returns false (and changes nothing) for an unknown name.
  bool LoadScene(std::string_view name);
  // Loads in the background (see AsyncOperation). Null for an unknown name.
  std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
  // Name of the current screen ("" before the first load).
  const std::string& sceneName() const { return sceneName_; }

  // --- Objects ---
  // New active root object of the current screen (or of the one being built).
  GameObject* CreateObject(std::string name);
  // Asks for the object (with all below it) to go: from now on it gets no calls, no
  // delayed calls, no routine resumptions and its Bind callbacks are skipped; OnDestroy
  // and the memory follow at the end of the frame. Repeated calls are harmless.
  void Destroy(GameObject* object);
  void Destroy(Component* component);
  // Keeps a root object (and all below it) across screen loads. A non-root is moved
  // to the roots first.
  void DontDestroyOnLoad(GameObject* object);
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
  // First live root of that name (the current screen's root, a persistent root).
  GameObject* FindRoot(std::string_view name) const;
  // "Root/A/B": the first segment names a root, the rest is GameObject::Find.
  GameObject* Find(std::string_view path) const;
  std::size_t behaviourCount() const { return behaviours_.size(); }

  // --- Application notices (the OS layer calls these, main thread, between frames) ---
  // Work they cause (screen loads, destruction) is handled as App::Call does.
  void NotifyPause(bool paused);
  void NotifyFocus(bool focused);
  // The program ends: OnApplicationQuit everywhere. Call once, before the App goes.
  void NotifyQuit();

 private:
  friend class Behaviour;
  friend class GameObject;
  friend struct detail::RoutineCore;
  friend struct WaitSeconds;
  friend struct WaitRealtime;
  friend struct NextFrame;
  friend struct WaitUntil;

  struct InvokeEntry {
    Behaviour* owner;
    std::string name;
    double due;
    double rate;  // 0: once
    std::uint64_t seq;
    std::function<void()> fn;
    bool cancelled = false;
  };
  struct Hook {
    std::uint64_t id;
    std::function<void()> fn;
  };

  void Register(Behaviour* b);
  void Awaken(Behaviour* b);
  void AddInvoke(Behaviour* owner, std::string_view name, double delay, double rate,
                 std::function<void()> fn);
  void CancelInvokes(const Behaviour* owner, std::string_view name, bool all);
  bool HasInvoke(const Behaviour* owner, std::string_view name, bool any) const;
  Coroutine AddRoutine(Behaviour* owner, Routine routine);
  void StopRoutines(const Behaviour* owner, const detail::RoutineCore* only);
  void AddRoot(std::unique_ptr<GameObject> object);

  void TakeSnapshot();
  void RunStarts();
  void RunFixedSteps();
  void RunUpdates();
  void RunInvokes();
  void RunRoutines();
  void EndOfFrame();
  void StepLoads();
  void ActivateScene(const std::string& name);
  void CollectGarbage();
  void MarkDestroyed(GameObject* object);
  void CallOnDestroy(GameObject* object);
  template <typename Fn>
  void Notify(Fn fn);
  void DropRoutines(bool ownersOnly);
  static bool Eligible(const Behaviour* b);

  Clock& clock_;
  double lastNow_;
  Time time_;
  double timeScale_ = 1;
  double gameTime_ = 0;
  std::uint64_t fixedSteps_ = 0;
  bool inFrame_ = false;
  bool quit_ = false;
  int resumeDepth_ = 0;

  Input input_;
  ScreenSettings screen_;
  MainQueue queue_;
  std::function<void()> inputHook_;
  std::function<void(double)> physicsStep_;
  std::function<void()> renderHook_;
  std::vector<Hook> hooks_;
  std::uint64_t nextHookId_ = 1;

  std::map<std::string, SceneBuilder, std::less<>> scenes_;
  std::string sceneName_;
  std::string pendingScene_;
  std::vector<std::shared_ptr<AsyncOperation>> loads_;

  std::vector<std::unique_ptr<GameObject>> roots_;
  std::vector<Behaviour*> behaviours_;
  std::vector<Behaviour*> snapshot_;
  bool unstarted_ = false;
  std::vector<GameObject*> doomedObjects_;
  std::vector<Component*> doomedComponents_;
  std::vector<GameObject*> doomedWork_;
  std::vector<Component*> doomedComponentWork_;

  std::deque<InvokeEntry> invokes_;
  std::vector<std::size_t> dueScratch_;
  std::uint64_t nextInvokeSeq_ = 0;

  std::vector<std::shared_ptr<detail::RoutineCore>> routines_;
  std::vector<std::shared_ptr<detail::RoutineCore>> deadRoutines_;

  Lifetime alive_;
};

// Free forms of App's calls, so game code reads as it does elsewhere.
inline void Destroy(GameObject* object) {
  if (object) object->app().Destroy(object);
}
inline void Destroy(Component* component) {
  if (component && component->gameObject()) component->app().Destroy(component);
}
inline void DontDestroyOnLoad(GameObject* object) {
  if (object) object->app().DontDestroyOnLoad(object);
}

}  // namespace engine
