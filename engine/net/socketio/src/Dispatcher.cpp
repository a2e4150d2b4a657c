// Handler lists: shared entries so a handler that removes itself keeps running safely.
#include "Dispatcher.h"

#include <algorithm>

namespace engine::socketio {

// Keeps one list of event and status handlers and calls the matching ones in the order they were
// added. Each delivery first copies the matching shared pointers, then checks every entry again
// right before its call, so a handler dropped by an earlier one in the same round is skipped. The
// id that Add returns is what Remove needs.
std::uint64_t Dispatcher::Add(std::string event, EventHandler fn, std::weak_ptr<bool> owner, bool owned) {
  auto e = std::make_shared<Entry>();
  e->id = nextId_++;
  e->event = std::move(event);
  e->onEvent = std::move(fn);
  e->owner = std::move(owner);
  e->owned = owned;
  entries_.push_back(e);
  return e->id;
}

std::uint64_t Dispatcher::Add(Status kind, StatusHandler fn, std::weak_ptr<bool> owner, bool owned) {
  auto e = std::make_shared<Entry>();
  e->id = nextId_++;
  e->isStatus = true;
  e->kind = kind;
  e->onStatus = std::move(fn);
  e->owner = std::move(owner);
  e->owned = owned;
  entries_.push_back(e);
  return e->id;
}

// An unknown or already removed id is ignored. The flag reaches copies held by a running delivery,
// which erasing from the list alone would not.
void Dispatcher::Remove(std::uint64_t id) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [id](const EntryPtr& e) { return e->id == id; });
  if (it == entries_.end()) return;
  (*it)->removed = true;
  entries_.erase(it);
}

// An owned entry is live while its owner's flag both exists and is true; for an unowned one the
// weak pointer is not consulted.
bool Dispatcher::Live(const Entry& e) {
  if (e.removed) return false;
  if (!e.owned) return true;
  auto alive = e.owner.lock();
  return alive && *alive;
}

std::vector<Dispatcher::EntryPtr> Dispatcher::Snapshot(bool isStatus, Status kind, const std::string& event) {
  // Entries whose owner has ended are forgotten here, the first time they come up.
  std::erase_if(entries_, [](const EntryPtr& e) {
    if (e->owned && !Live(*e)) {
      e->removed = true;
      return true;
    }
    return false;
  });
  std::vector<EntryPtr> out;
  for (const auto& e : entries_) {
    if (e->isStatus != isStatus) continue;
    if (isStatus ? e->kind == kind : e->event == event) out.push_back(e);
  }
  return out;
}

void Dispatcher::DeliverEvent(const std::string& event, const Json& args) {
  // Status::Open is only a filler here: event entries are matched by name.
  for (const auto& e : Snapshot(false, Status::Open, event)) {
    if (Live(*e) && e->onEvent) e->onEvent(args);
  }
}

void Dispatcher::DeliverStatus(Status kind, const std::string& text) {
  for (const auto& e : Snapshot(true, kind, {})) {
    if (Live(*e) && e->onStatus) e->onStatus(text);
  }
}

}  // namespace engine::socketio
