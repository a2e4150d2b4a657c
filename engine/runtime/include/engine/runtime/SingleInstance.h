// The rule of long-lived managers: the first one is the instance, a later copy removes itself.
#pragma once

#include "engine/runtime/App.h"

namespace engine {

// Call from Awake with the class's own static slot (Instance, or any other name):
//   void Awake() override { if (!ClaimInstance(this, Instance)) return; ... }
// The first caller takes the slot and, when `persist`, its root object is kept across
// screen loads; a later caller destroys its own object and gets false. Pair it with
// ReleaseInstance in OnDestroy so the slot never points at a destroyed object.
template <typename T>
bool ClaimInstance(T* self, T*& slot, bool persist = true) {
  if (slot != nullptr && slot != self) {
    Destroy(self->gameObject());
    return false;
  }
  slot = self;
  if (persist) {
    GameObject* root = self->gameObject();
    while (root->parent() != nullptr) root = root->parent();
    DontDestroyOnLoad(root);
  }
  return true;
}

template <typename T>
void ReleaseInstance(T* self, T*& slot) {
  if (slot == self) slot = nullptr;
}

// Base for the common case: a static `Instance` of the derived type.
//   class SoundManager : public SingleInstance<SoundManager> { void Awake() override { if (!Claim()) return; } };
template <typename T>
class SingleInstance : public Behaviour {
 public:
  static inline T* Instance = nullptr;

 protected:
  bool Claim(bool persist = true) { return ClaimInstance(static_cast<T*>(this), Instance, persist); }
  // Derived classes that override OnDestroy call this base version.
  void OnDestroy() override { ReleaseInstance(static_cast<T*>(this), Instance); }
};

}  // namespace engine
