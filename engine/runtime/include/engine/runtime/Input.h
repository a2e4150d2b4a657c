// Pointer input of one frame, fed by the window layer and by the automation channel alike.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

struct Vec2 {
  float x = 0;
  float y = 0;
  friend bool operator==(const Vec2&, const Vec2&) = default;
};

enum class PointerPhase { Down, Move, Up };
enum class PointerSpace { Screen, World };

// One pointer event in our own terms (SDL mouse/touch events are turned into these).
struct PointerEvent {
  PointerPhase phase = PointerPhase::Move;
  Vec2 position;
  PointerSpace space = PointerSpace::Screen;
};

// The primary pointer (first finger or left button) as seen during one frame.
class Input {
 public:
  Input() {
    queued_.reserve(16);
    keysQueued_.reserve(8);
    keys_.reserve(8);
  }

  // Queues an event for the next frame. Main thread; any time (also inside a frame:
  // it then counts for the frame after).
  void Feed(const PointerEvent& event) { queued_.push_back(event); }

  // Queues a key press (its character, lower case) for the next frame; keys typed into an
  // input field are not fed here. Main thread.
  void FeedKey(char key) { keysQueued_.push_back(key); }
  // True in the frame `key` was pressed.
  bool KeyPressed(char key) const {
    for (char k : keys_)
      if (k == key) return true;
    return false;
  }

  // Queues a file dropped on the window for the next frame. Main thread.
  void FeedDroppedFile(std::string path) { droppedQueued_.push_back(std::move(path)); }
  // The files dropped on the window this frame.
  const std::vector<std::string>& DroppedFiles() const { return dropped_; }

  // True in the frame the primary pointer went down / came up; held while it is down.
  bool PrimaryDown() const { return down_; }
  bool PrimaryHeld() const { return held_; }
  bool PrimaryUp() const { return up_; }
  Vec2 screenPosition() const { return screen_; }
  Vec2 worldPosition() const { return world_; }

  // Conversions the renderer installs once it knows the camera; identity until then.
  // Main thread, between frames.
  void SetScreenToWorld(std::function<Vec2(Vec2)> fn) { screenToWorld_ = std::move(fn); }
  void SetWorldToScreen(std::function<Vec2(Vec2)> fn) { worldToScreen_ = std::move(fn); }

  // Called by App at the start of each frame: clears the edge flags and applies the
  // queued events in order. A down and an up queued together both show in this frame.
  void BeginFrame() {
    down_ = up_ = false;
    for (const auto& e : queued_) Apply(e);
    queued_.clear();
    keys_.swap(keysQueued_);
    keysQueued_.clear();
    dropped_.swap(droppedQueued_);
    droppedQueued_.clear();
  }

 private:
  void Apply(const PointerEvent& e) {
    if (e.space == PointerSpace::Screen) {
      screen_ = e.position;
      world_ = screenToWorld_ ? screenToWorld_(e.position) : e.position;
    } else {
      world_ = e.position;
      screen_ = worldToScreen_ ? worldToScreen_(e.position) : e.position;
    }
    if (e.phase == PointerPhase::Down) {
      if (!held_) down_ = true;
      held_ = true;
    } else if (e.phase == PointerPhase::Up) {
      if (held_) up_ = true;
      held_ = false;
    }
  }

  std::vector<PointerEvent> queued_;
  std::vector<char> keysQueued_, keys_;
  std::vector<std::string> droppedQueued_, dropped_;
  bool down_ = false, held_ = false, up_ = false;
  Vec2 screen_, world_;
  std::function<Vec2(Vec2)> screenToWorld_, worldToScreen_;
};

}  // namespace engine
