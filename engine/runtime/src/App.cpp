// The frame loop and the bookkeeping of objects, delayed calls and routines.
#include "engine/runtime/App.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <thread>

namespace engine {

namespace {
// Slack for comparing accumulated game time against whole fixed steps.
constexpr double kStepSlack = 1e-9;
// Starting from a progress of 0, StepLoads gets to the hold value on its third call: 0.3, 0.6,
// 0.9.
constexpr float kLoadStep = 0.3f;
constexpr float kLoadHeld = 0.9f;
}  // namespace

App::App(Clock& clock) : clock_(clock), lastNow_(clock.Now()) {
  behaviours_.reserve(256);
  snapshot_.reserve(256);
  dueScratch_.reserve(32);
  routines_.reserve(32);
}

App::~App() {
  // Persistent roots go too. Destroying and collecting here, while the App's members still exist,
  // matters because OnDestroy code and the locals of routines may call back into the App.
  for (std::size_t i = 0; i < roots_.size(); ++i) Destroy(roots_[i].get());
  CollectGarbage();
  roots_.clear();
}

// ---------------------------------------------------------------- frame

void App::Frame() {
  assert(!inFrame_ && "Frame called from inside a frame");
  if (inFrame_) return;
  inFrame_ = true;

  const double now = clock_.Now();
  const double real = std::max(0.0, now - lastNow_);
  lastNow_ = now;
  // The cap applies after scaling: a 2 s stall at scale 1 gives 0.3333 s of game time, while the
  // unscaled clock moves on by the full 2 s.
  const double dt = std::min(real * timeScale_, kMaxFrameTime);
  gameTime_ += dt;
  time_.frameCount += 1;
  time_.unscaledDeltaTime = real;
  time_.unscaledTime += real;
  time_.timeScale = timeScale_;
  time_.deltaTime = dt;
  time_.time = gameTime_;

  input_.BeginFrame();
  if (inputHook_) inputHook_();
  queue_.Drain();

  // Taken after input and posted work, so behaviours added by those can start and update in this
  // same frame. Behaviours added later wait for the next frame's snapshot.
  TakeSnapshot();
  RunStarts();
  RunFixedSteps();
  // Runs again for behaviours of the snapshot that a fixed step has enabled or activated, because
  // RunUpdates skips what has not started.
  RunStarts();
  RunUpdates();
  RunInvokes();
  RunRoutines();
  // Comes before rendering, so the render hook sees the new screen and no destroyed objects.
  // inFrame_ stays set during the hook, so a LoadScene made there waits for the end of the next
  // frame.
  EndOfFrame();
  if (renderHook_) renderHook_();
  inFrame_ = false;
}

void App::Run() {
  using Steady = std::chrono::steady_clock;
  auto next = Steady::now();
  while (!quit_) {
    Frame();
    const int fps = screen_.targetFrameRate > 0 ? screen_.targetFrameRate : 60;
    // Each deadline builds on the previous one instead of on the current time, so a small
    // oversleep does not lower the rate. At 60 fps the deadlines lie about 16.7 ms apart.
    next += std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(1.0 / fps));
    const auto now = Steady::now();
    if (next < now) next = now;  // late: do not try to catch up
    std::this_thread::sleep_until(next);
  }
}

void App::Call(const std::function<void()>& work) {
  {
    struct Depth {
      int& depth;
      ~Depth() { --depth; }
    } guard{++resumeDepth_};
    work();
  }
  // The guard has already lowered the depth. A count still above zero means an outer Call or a
  // routine is on the stack, and objects it uses must not be freed yet; the outermost Call does
  // the cleanup.
  if (inFrame_ || resumeDepth_ > 0) return;
  if (!pendingScene_.empty()) {
    std::string name;
    name.swap(pendingScene_);
    ActivateScene(name);
  }
  CollectGarbage();
}

bool App::Eligible(const Behaviour* b) {
  return !b->destroyed_ && b->awoken_ && b->enabled && b->gameObject_->activeInHierarchy();
}

// Callbacks may register behaviours and so grow behaviours_, which is why the passes walk this
// copy. Its pointers hold through the passes because CollectGarbage, which frees destroyed
// objects, runs after them in EndOfFrame.
void App::TakeSnapshot() {
  snapshot_.clear();
  snapshot_.insert(snapshot_.end(), behaviours_.begin(), behaviours_.end());
}

void App::RunStarts() {
  if (!unstarted_) return;
  unstarted_ = false;
  for (Behaviour* b : snapshot_) {
    if (b->started_) continue;
    if (!Eligible(b)) {
      // A disabled or inactive behaviour keeps the flag up, so its Start comes once it is
      // eligible.
      if (!b->destroyed_) unstarted_ = true;
      continue;
    }
    b->started_ = true;
    b->Start();
  }
  // Behaviours made during this pass are not in the snapshot; look again next time.
  for (Behaviour* b : behaviours_)
    if (!b->started_ && !b->destroyed_) unstarted_ = true;
}

void App::RunFixedSteps() {
  // Steps are counted as whole numbers and multiplied, so rounding errors do not pile up. At game
  // time 0.05, steps 1 (0.02) and 2 (0.04) are due and step 3 (0.06) waits. The slack admits a
  // step that falls exactly on the current time despite rounding.
  while (static_cast<double>(fixedSteps_ + 1) * kFixedStep <= gameTime_ + kStepSlack) {
    ++fixedSteps_;
    time_.fixedTime = static_cast<double>(fixedSteps_) * kFixedStep;
    time_.inFixedStep = true;
    time_.time = time_.fixedTime;
    time_.deltaTime = kFixedStep;
    for (Behaviour* b : snapshot_)
      if (b->started_ && Eligible(b)) b->FixedUpdate();
    if (physicsStep_) physicsStep_(kFixedStep);
  }
  time_.inFixedStep = false;
  time_.time = gameTime_;
  time_.deltaTime = std::min(time_.unscaledDeltaTime * timeScale_, kMaxFrameTime);
}

void App::RunUpdates() {
  for (Behaviour* b : snapshot_)
    if (b->started_ && Eligible(b)) b->Update();
  // Read after the Update calls: a hook added by an Update still runs this frame, one added by
  // another hook runs in the next.
  const std::size_t n = hooks_.size();
  for (std::size_t i = 0; i < n; ++i)
    if (hooks_[i].fn) hooks_[i].fn();
}

Subscription App::OnUpdate(std::function<void()> fn) {
  const std::uint64_t id = nextHookId_++;
  hooks_.push_back({id, std::move(fn)});
  // Searches by id because EndOfFrame compacts the list and shifts positions. The token lets a
  // Subscription outlive the App, in which case undoing it does nothing.
  return Subscription([this, id, token = alive_.Token()] {
    auto alive = token.lock();
    if (!alive || !*alive) return;
    for (auto& h : hooks_)
      if (h.id == id) h.fn = nullptr;  // removed at the end of the frame
  });
}

// ---------------------------------------------------------------- delayed calls

void App::AddInvoke(Behaviour* owner, std::string_view name, double delay, double rate,
                    std::function<void()> fn) {
  if (owner->destroyed_ || !fn) return;
  // Due times are absolute on the scaled game clock, so a time scale of 0 holds them back. A
  // negative delay counts as 0.
  invokes_.push_back({owner, std::string(name), gameTime_ + std::max(0.0, delay), rate,
                      nextInvokeSeq_++, std::move(fn)});
}

void App::CancelInvokes(const Behaviour* owner, std::string_view name, bool all) {
  // Entries are flagged and not erased, because RunInvokes may be holding indices into the list.
  // CollectGarbage removes them.
  for (auto& e : invokes_)
    if (e.owner == owner && (all || e.name == name)) e.cancelled = true;
}

bool App::HasInvoke(const Behaviour* owner, std::string_view name, bool any) const {
  return std::any_of(invokes_.begin(), invokes_.end(), [&](const InvokeEntry& e) {
    return e.owner == owner && !e.cancelled && (any || e.name == name);
  });
}

void App::RunInvokes() {
  dueScratch_.clear();
  // Entries appended by callbacks lie beyond n, so a call that schedules itself again with delay 0
  // runs in the next frame instead of looping here.
  const std::size_t n = invokes_.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto& e = invokes_[i];
    if (!e.cancelled && e.due <= gameTime_ + kStepSlack) dueScratch_.push_back(i);
  }
  if (dueScratch_.empty()) return;
  std::sort(dueScratch_.begin(), dueScratch_.end(), [this](std::size_t a, std::size_t b) {
    const auto& x = invokes_[a];
    const auto& y = invokes_[b];
    return x.due != y.due ? x.due < y.due : x.seq < y.seq;
  });
  // A deque keeps references valid while callbacks append new entries.
  for (std::size_t i : dueScratch_) {
    InvokeEntry& e = invokes_[i];
    if (e.cancelled || e.owner->destroyed_) continue;
    if (e.rate > 0) {
      // Counting from the due time keeps the beat when frames are late. With due 1.0, rate 0.1 and
      // game time 1.35, the call fires once, becomes due at 1.1 and fires again next frame.
      e.due += e.rate;
    } else {
      // Marked before the callback, so this entry no longer counts for HasInvoke while it runs,
      // and a new one of the same name can be told apart from it.
      e.cancelled = true;
    }
    e.fn();
  }
}

// ---------------------------------------------------------------- routines

Coroutine App::AddRoutine(Behaviour* owner, Routine routine) {
  auto handle = routine.Release();
  if (!handle) return {};
  auto core = std::make_shared<detail::RoutineCore>();
  core->app = this;
  core->owner = owner;
  core->ownerAlive = owner->lifetime().Token();
  core->top = handle;
  core->leaf = handle;
  handle.promise().core = core.get();
  if (owner->destroyed_) return {};  // core (and frame) dropped here: it never runs
  // Listed before the first Resume, which runs the routine up to its first wait right here, so
  // code inside it can already find and stop it.
  routines_.push_back(core);
  core->Resume();
  return Coroutine(core);
}

// Sets a flag only; a null `only` selects all routines of the owner. A routine that stops itself
// runs on to its next suspension, and DropRoutines frees it later.
void App::StopRoutines(const Behaviour* owner, const detail::RoutineCore* only) {
  for (auto& r : routines_)
    if (r->owner == owner && (only == nullptr || r.get() == only)) r->stopped = true;
}

void App::RunRoutines() {
  const std::size_t n = routines_.size();
  const std::uint64_t frame = time_.frameCount;
  for (std::size_t i = 0; i < n; ++i) {
    detail::RoutineCore* r = routines_[i].get();
    // The frame stamp stops a routine from resuming in the frame in which it suspended: a
    // NextFrame wait begun in the Update of frame 7 is skipped in frame 7 and resumes in frame 8.
    // External waits are left to WakeExternal.
    if (r->running || r->wait == detail::WaitKind::External || r->frame >= frame || !r->Live()) continue;
    bool due = false;
    switch (r->wait) {
      case detail::WaitKind::Seconds: due = gameTime_ + kStepSlack >= r->until; break;
      case detail::WaitKind::Realtime: due = time_.unscaledTime + kStepSlack >= r->until; break;
      case detail::WaitKind::NextFrame: due = true; break;
      case detail::WaitKind::Until: due = !r->condition || r->condition(); break;
      default: break;
    }
    if (!due) continue;
    auto keep = routines_[i];  // the vector may grow while it runs
    keep->Resume();
  }
}

// ---------------------------------------------------------------- screens

void App::RegisterScene(std::string name, SceneBuilder build) { scenes_[std::move(name)] = std::move(build); }

bool App::HasScene(std::string_view name) const { return scenes_.find(name) != scenes_.end(); }

bool App::LoadScene(std::string_view name) {
  if (!HasScene(name)) return false;
  // Activating a screen destroys objects whose code may be on the stack, so it is put off until
  // that code has returned. A second request before then replaces the first.
  if (inFrame_ || resumeDepth_ > 0) {
    pendingScene_ = std::string(name);
  } else {
    ActivateScene(std::string(name));
  }
  return true;
}

std::shared_ptr<AsyncOperation> App::LoadSceneAsync(std::string_view name) {
  if (!HasScene(name)) return nullptr;
  auto op = std::make_shared<AsyncOperation>();
  op->sceneName = std::string(name);
  loads_.push_back(op);
  return op;
}

void App::StepLoads() {
  if (loads_.empty()) return;
  // Index loop: a completion callback may start another load.
  for (std::size_t i = 0; i < loads_.size(); ++i) {
    auto op = loads_[i];
    if (op->progress < kLoadHeld) {
      op->progress = std::min(kLoadHeld, op->progress + kLoadStep);
      if (op->progress < kLoadHeld) continue;
    }
    // A load that may not activate yet stays at 0.9 and is looked at again next frame.
    if (!op->allowActivation) continue;
    ActivateScene(op->sceneName);
    op->progress = 1;
    op->isDone = true;
    if (op->completed) op->completed();
  }
  std::erase_if(loads_, [](const auto& op) { return op->isDone; });
}

void App::ActivateScene(const std::string& name) {
  auto it = scenes_.find(name);
  if (it == scenes_.end()) return;
  for (std::size_t i = 0; i < roots_.size(); ++i)
    if (!roots_[i]->persistent_) Destroy(roots_[i].get());
  // The old objects get OnDestroy and are freed before the builder runs, so an Instance slot
  // released there is free when the new screen's manager claims it.
  CollectGarbage();
  sceneName_ = name;
  auto build = it->second;  // a builder may register screens
  build(*this);
}

void App::EndOfFrame() {
  StepLoads();
  if (!pendingScene_.empty()) {
    std::string name;
    // Emptied before activation, so a LoadScene made by the builder is not lost; it takes effect
    // at the end of the next frame.
    name.swap(pendingScene_);
    ActivateScene(name);
  }
  CollectGarbage();
  std::erase_if(hooks_, [](const Hook& h) { return !h.fn; });
}

// ---------------------------------------------------------------- objects

GameObject* App::CreateObject(std::string name) {
  auto object = std::make_unique<GameObject>(*this, std::move(name));
  GameObject* raw = object.get();
  roots_.push_back(std::move(object));
  return raw;
}

void App::AddRoot(std::unique_ptr<GameObject> object) {
  object->parent_ = nullptr;
  roots_.push_back(std::move(object));
}

GameObject* App::FindRoot(std::string_view name) const {
  for (const auto& r : roots_)
    if (!r->destroyed_ && r->name_ == name) return r.get();
  return nullptr;
}

GameObject* App::Find(std::string_view path) const {
  const auto slash = path.find('/');
  GameObject* root = FindRoot(path.substr(0, slash));
  if (root == nullptr || slash == std::string_view::npos) return root;
  return root->Find(path.substr(slash + 1));
}

void App::DontDestroyOnLoad(GameObject* object) {
  if (object == nullptr || object->destroyed_) return;
  // ActivateScene tests the flag on roots only, so a child has to become a root to survive.
  if (object->parent_ != nullptr) object->SetParent(nullptr);
  object->persistent_ = true;
}

void App::Register(Behaviour* b) {
  behaviours_.push_back(b);
  unstarted_ = true;
  if (b->gameObject_->activeInHierarchy()) Awaken(b);
}

void App::Awaken(Behaviour* b) {
  if (b->awoken_ || b->destroyed_) return;
  // Set before the call, so an Awake that switches its own object off and on is not run a second
  // time.
  b->awoken_ = true;
  b->Awake();
}

// Flags the whole subtree and ends its lifetimes at once, so passes and tokens treat it as gone
// immediately. The memory stays until CollectGarbage.
void App::MarkDestroyed(GameObject* object) {
  if (object->destroyed_) return;
  object->destroyed_ = true;
  object->lifetime_.End();
  for (auto& c : object->components_) {
    if (c->destroyed_) continue;
    c->destroyed_ = true;
    if (auto* b = dynamic_cast<Behaviour*>(c.get())) b->lifetime_.End();
  }
  for (auto& child : object->children_) MarkDestroyed(child.get());
}

void App::Destroy(GameObject* object) {
  if (object == nullptr || object->destroyed_) return;
  MarkDestroyed(object);
  doomedObjects_.push_back(object);
}

void App::Destroy(Component* component) {
  if (component == nullptr || component->destroyed_) return;
  component->destroyed_ = true;
  if (auto* b = dynamic_cast<Behaviour*>(component)) b->lifetime_.End();
  doomedComponents_.push_back(component);
}

void App::CallOnDestroy(GameObject* object) {
  // Index loops: an OnDestroy may add to these lists. Only behaviours whose Awake ran.
  for (std::size_t i = 0; i < object->components_.size(); ++i)
    if (auto* b = dynamic_cast<Behaviour*>(object->components_[i].get()); b && b->awoken_) b->OnDestroy();
  for (std::size_t i = 0; i < object->children_.size(); ++i) CallOnDestroy(object->children_[i].get());
}

void App::DropRoutines(bool ownersOnly) {
  // Frames are destroyed outside the erase: their locals' destructors may call back in.
  for (auto& r : routines_) {
    // A running routine's frame is on the stack, so it has to wait for a later collection.
    if (r->running) continue;
    auto alive = r->ownerAlive.lock();
    const bool ownerGone = !alive || !*alive;
    if (r->done || r->stopped || (ownersOnly && ownerGone)) deadRoutines_.push_back(std::move(r));
  }
  std::erase_if(routines_, [](const auto& r) { return !r; });
  deadRoutines_.clear();
}

void App::CollectGarbage() {
  // OnDestroy may destroy more. Swapping fixes the batch of this round, and the loop repeats until
  // a round leaves nothing new.
  while (!doomedObjects_.empty() || !doomedComponents_.empty()) {
    doomedWork_.swap(doomedObjects_);
    doomedComponentWork_.swap(doomedComponents_);
    // Only the top-most destroyed objects are freed; the rest go with them.
    std::erase_if(doomedWork_, [](GameObject* o) { return o->parent_ != nullptr && o->parent_->destroyed_; });
    // A component whose object dies as well is left to CallOnDestroy, which keeps its OnDestroy to
    // one call.
    std::erase_if(doomedComponentWork_, [](Component* c) { return c->gameObject_->destroyed_; });

    for (Component* c : doomedComponentWork_)
      if (auto* b = dynamic_cast<Behaviour*>(c); b && b->awoken_) b->OnDestroy();
    for (GameObject* o : doomedWork_) CallOnDestroy(o);

    // Forget every reference to what is about to be freed.
    std::erase_if(behaviours_, [](Behaviour* b) { return b->destroyed_; });
    std::erase_if(invokes_, [](const InvokeEntry& e) { return e.cancelled || e.owner->destroyed_; });
    DropRoutines(true);

    for (Component* c : doomedComponentWork_) {
      auto& list = c->gameObject_->components_;
      std::erase_if(list, [c](const auto& p) { return p.get() == c; });
    }
    for (GameObject* o : doomedWork_) o->Detach();  // the returned owner frees it
    doomedWork_.clear();
    doomedComponentWork_.clear();
  }
  // Finished or stopped routines of live owners are dropped even when nothing died.
  std::erase_if(invokes_, [](const InvokeEntry& e) { return e.cancelled; });
  DropRoutines(false);
}

// ---------------------------------------------------------------- notices

template <typename Fn>
void App::Notify(Fn fn) {
  // Going through Call holds back screen changes until the handlers have returned, and collects
  // what they destroyed even if no frame follows. Disabled behaviours are notified too, provided
  // their Awake ran.
  Call([this, &fn] {
    std::vector<Behaviour*> all(behaviours_);  // rare: a copy is fine here
    for (Behaviour* b : all)
      if (!b->destroyed_ && b->awoken_) fn(b);
  });
}

void App::NotifyPause(bool paused) {
  Notify([paused](Behaviour* b) { b->OnApplicationPause(paused); });
}

void App::NotifyFocus(bool focused) {
  Notify([focused](Behaviour* b) { b->OnApplicationFocus(focused); });
}

void App::NotifyQuit() {
  Notify([](Behaviour* b) { b->OnApplicationQuit(); });
}

}  // namespace engine
