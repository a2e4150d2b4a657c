// An object of a screen: a named node of the hierarchy carrying components.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/runtime/Behaviour.h"
#include "engine/runtime/Lifetime.h"
#include "engine/runtime/RectTransform.h"

namespace engine {

class App;

// Created through App::CreateObject (a root of the current screen) or CreateChild, owned
// by its parent (or by App for roots), destroyed by Destroy(object) at the end of the frame.
// All members: main thread only.
class GameObject {
 public:
  GameObject(App& app, std::string name);
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  App& app() const { return *app_; }

  RectTransform rect;

  // --- Activity ---
  bool activeSelf() const { return active_; }
  // Active itself and every ancestor active.
  bool activeInHierarchy() const;
  // Switches the own flag; a behaviour below that becomes active for the first time
  // gets its Awake now.
  void SetActive(bool active);

  // --- Hierarchy ---
  GameObject* parent() const { return parent_; }
  std::size_t childCount() const { return children_.size(); }
  // Child by position (destroyed ones keep their place until the end of the frame).
  GameObject* GetChild(std::size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
  }
  // New active child, last among its siblings.
  GameObject* CreateChild(std::string name);
  // Moves this object under `parent` (last sibling), or to the roots of the current
  // screen when null. Refused (returns false) for a move below itself or a destroyed parent.
  bool SetParent(GameObject* parent);
  std::size_t GetSiblingIndex() const;
  void SetSiblingIndex(std::size_t index);
  void SetAsLastSibling() { SetSiblingIndex(static_cast<std::size_t>(-1)); }
  void SetAsFirstSibling() { SetSiblingIndex(0); }

  // First direct child of that name (destroyed ones skipped), or null.
  GameObject* FindChild(std::string_view name) const;
  // "A/B/C" below this object: the first child of that name at each level. Inactive
  // objects are found too. Null when a step is missing.
  GameObject* Find(std::string_view path) const;
  // First object of that name anywhere below (depth first, in child order).
  GameObject* FindDeep(std::string_view name) const;
  // "Root/A/B" names of this object up from its root.
  std::string Path() const;

  // --- Components ---
  // Constructs T on this object. A Behaviour gets its Awake now if the object is active
  // in the hierarchy (so set what Awake needs through the constructor).
  template <typename T, typename... Args>
  T* AddComponent(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    raw->gameObject_ = this;
    components_.push_back(std::move(owned));
    if constexpr (std::is_base_of_v<Behaviour, T>) Attach(raw);
    return raw;
  }
  // First component of type T (or derived) not destroyed, or null.
  template <typename T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) return t;
    return nullptr;
  }
  template <typename T>
  T* GetComponentInChildren() const {
    if (auto* t = GetComponent<T>()) return t;
    for (const auto& child : children_)
      if (!child->destroyed_)
        if (auto* t = child->GetComponentInChildren<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // --- Life ---
  bool destroyed() const { return destroyed_; }
  // Kept across screen loads (DontDestroyOnLoad on its root).
  bool persistent() const;
  // Ends when Destroy is asked for; for callbacks and tweens bound to this object.
  const Lifetime& lifetime() const { return lifetime_; }

 private:
  friend class App;
  void Attach(Behaviour* behaviour);
  void AwakenBelow();
  std::unique_ptr<GameObject> Detach();
  void Adopt(std::unique_ptr<GameObject> child);

  App* app_;
  std::string name_;
  bool active_ = true;
  bool destroyed_ = false;
  bool persistent_ = false;
  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Lifetime lifetime_;
};

}  // namespace engine
