// Main-thread side of the client: the handler lists and their delivery.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/socketio/Client.h"

namespace engine::socketio {

// Lives on the main thread only: no lock. Delivery runs over a snapshot, so a handler
// may add or remove handlers (or close the client) while it runs.
class Dispatcher {
 public:
  std::uint64_t Add(std::string event, EventHandler fn, std::weak_ptr<bool> owner, bool owned);
  std::uint64_t Add(Status kind, StatusHandler fn, std::weak_ptr<bool> owner, bool owned);
  void Remove(std::uint64_t id);

  void DeliverEvent(const std::string& event, const Json& args);
  void DeliverStatus(Status kind, const std::string& text);

 private:
  struct Entry {
    std::uint64_t id = 0;
    bool isStatus = false;
    Status kind = Status::Open;
    std::string event;
    EventHandler onEvent;
    StatusHandler onStatus;
    std::weak_ptr<bool> owner;
    bool owned = false;
    bool removed = false;
  };
  using EntryPtr = std::shared_ptr<Entry>;
  static bool Live(const Entry& e);
  std::vector<EntryPtr> Snapshot(bool isStatus, Status kind, const std::string& event);

  std::uint64_t nextId_ = 1;
  std::vector<EntryPtr> entries_;
};

}  // namespace engine::socketio
