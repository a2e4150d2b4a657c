// The object hierarchy: activity, parenting, lookup by name and path.
#include "engine/runtime/GameObject.h"

#include <algorithm>
#include <cassert>

#include "engine/runtime/App.h"

namespace engine {

// Keeps the tree in which a parent owns its children through unique_ptr and the App owns the
// roots. Moving an object takes its owning pointer out of one list and puts it into another, so
// the object keeps its address. Activity is worked out by walking up the parents, and turning a
// branch active wakes the behaviours below that have not had their Awake. Lookups skip destroyed
// objects, which stay in the lists until the App collects them.
GameObject::GameObject(App& app, std::string name) : app_(&app), name_(std::move(name)) {}

GameObject::~GameObject() {
  // Children first, then our own components, so nothing below outlives what it hangs on.
  children_.clear();
  components_.clear();
}

bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o != nullptr; o = o->parent_)
    if (!o->active_) return false;
  return true;
}

void GameObject::SetActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  // Under an inactive parent nothing wakes yet; that parent's own activation reaches this object
  // through AwakenBelow.
  if (active && activeInHierarchy()) AwakenBelow();
}

void GameObject::AwakenBelow() {
  if (destroyed_ || !active_) return;
  // Index loops: an Awake may add components or children.
  for (std::size_t i = 0; i < components_.size(); ++i)
    if (auto* b = dynamic_cast<Behaviour*>(components_[i].get())) app_->Awaken(b);
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->AwakenBelow();
}

void GameObject::Attach(Behaviour* behaviour) { app_->Register(behaviour); }

GameObject* GameObject::CreateChild(std::string name) {
  children_.push_back(std::make_unique<GameObject>(*app_, std::move(name)));
  GameObject* child = children_.back().get();
  child->parent_ = this;
  return child;
}

// The caller receives ownership: dropping the result frees the object and its subtree, which is
// how CollectGarbage uses it.
std::unique_ptr<GameObject> GameObject::Detach() {
  std::unique_ptr<GameObject> self;
  auto& list = parent_ ? parent_->children_ : app_->roots_;
  auto it = std::find_if(list.begin(), list.end(), [this](const auto& p) { return p.get() == this; });
  assert(it != list.end());
  self = std::move(*it);
  list.erase(it);
  parent_ = nullptr;
  return self;
}

void GameObject::Adopt(std::unique_ptr<GameObject> child) {
  child->parent_ = this;
  // Persistence counts on roots only, so a stale flag must not come back if the child is later
  // made a root again.
  child->persistent_ = false;
  children_.push_back(std::move(child));
}

bool GameObject::SetParent(GameObject* parent) {
  if (parent == parent_ && parent != nullptr) return true;
  // Refuses to hang an object below itself or one of its descendants, which would cut the branch
  // off in a cycle.
  for (const GameObject* p = parent; p != nullptr; p = p->parent_)
    if (p == this) return false;
  if (parent && parent->destroyed_) return false;
  // Read before the move, because an object leaving an inactive parent may become active and then
  // needs its Awake calls.
  const bool wasActive = activeInHierarchy();
  auto self = Detach();
  if (parent) {
    parent->Adopt(std::move(self));
  } else {
    app_->AddRoot(std::move(self));
  }
  if (!wasActive && activeInHierarchy()) AwakenBelow();
  return true;
}

std::size_t GameObject::GetSiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : app_->roots_;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return i;
  return 0;
}

void GameObject::SetSiblingIndex(std::size_t index) {
  auto& list = parent_ ? parent_->children_ : app_->roots_;
  const std::size_t from = GetSiblingIndex();
  const std::size_t to = std::min(index, list.size() - 1);
  if (from < to) {
    // Moves one element and keeps the order of the others: from 0 to 2 turns A B C D into B C A D.
    std::rotate(list.begin() + from, list.begin() + from + 1, list.begin() + to + 1);
  } else if (to < from) {
    std::rotate(list.begin() + to, list.begin() + from, list.begin() + from + 1);
  }
}

GameObject* GameObject::FindChild(std::string_view name) const {
  for (const auto& c : children_)
    if (!c->destroyed_ && c->name_ == name) return c.get();
  return nullptr;
}

GameObject* GameObject::Find(std::string_view path) const {
  const GameObject* at = this;
  while (!path.empty() && at != nullptr) {
    const auto slash = path.find('/');
    const auto step = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Empty steps are skipped, so "/a//b" finds the same object as "a/b", and an empty path
    // returns this object.
    if (step.empty()) continue;
    at = at->FindChild(step);
  }
  return const_cast<GameObject*>(at);
}

GameObject* GameObject::FindDeep(std::string_view name) const {
  for (const auto& c : children_) {
    if (c->destroyed_) continue;
    if (c->name_ == name) return c.get();
    // Depth first: everything below one child is searched before its next sibling.
    if (auto* hit = c->FindDeep(name)) return hit;
  }
  return nullptr;
}

std::string GameObject::Path() const {
  std::string path = name_;
  for (const GameObject* p = parent_; p != nullptr; p = p->parent_) path = p->name_ + "/" + path;
  return path;
}

bool GameObject::persistent() const {
  const GameObject* root = this;
  while (root->parent_) root = root->parent_;
  return root->persistent_;
}

}  // namespace engine
