// The Socket.IO half behind the listener, when it is part of the build.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <boost/asio/io_context.hpp>

#include "http/Listener.h"
#include "server/RealtimeSeam.h"
#include "server/Settings.h"

namespace server {

class RealtimeLink {
 public:
  virtual ~RealtimeLink() = default;
  virtual http::UpgradeHook UpgradeHook() = 0;
  virtual PlayerNotifier Notifier() = 0;
  virtual void Shutdown() = 0;
  // No new connections or seats; seated players play on.
  virtual void Drain() = 0;
  virtual int SeatsHeld() const = 0;
  virtual std::size_t Connections() const = 0;
  // This node's name among the nodes sharing rooms; empty for a node alone.
  virtual std::string NodeId() const = 0;
  // False while a node sharing rooms cannot reach the others (Redis down, subscription lost).
  virtual bool SharedRoomsUp() const = 0;
};

// Nullptr when the build has no real-time half (upgrades then get 503, notices go nowhere).
// The real-time limits come from `settings`; `shortRooms` (may be empty) is offered every started
// room that is short of players.
std::unique_ptr<RealtimeLink> MakeRealtimeLink(boost::asio::io_context& io, SeatBook& seats, const Settings& settings,
                                               std::optional<int> waitSecondsOverride,
                                               ShortRoomHandler shortRooms = {});

}  // namespace server
