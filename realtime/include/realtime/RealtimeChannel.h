// The Socket.IO connection as the room code sees it: emit an event, hear events and notices.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/runtime/Behaviour.h"

namespace realtime {

enum class ChannelStatus { Open, Error, Close };

// Lives on the object named "SocketIO". Handlers run on the main thread and are skipped
// once their owner has ended. Main thread only.
class RealtimeChannel : public engine::Behaviour {
 public:
  using EventHandler = std::function<void(const nlohmann::ordered_json& args)>;
  using StatusHandler = std::function<void(const std::string& text)>;

  // Sends one event with one argument; a send while disconnected is dropped.
  virtual void Emit(std::string_view event, const nlohmann::ordered_json& arg) = 0;
  // args: the event's arguments as an array.
  virtual void On(std::string event, const engine::Lifetime& owner, EventHandler fn) = 0;
  virtual void OnStatus(ChannelStatus kind, const engine::Lifetime& owner, StatusHandler fn) = 0;
};

}  // namespace realtime
