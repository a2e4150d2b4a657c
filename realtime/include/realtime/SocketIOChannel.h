// The channel over the Socket.IO client: one connection for the life of the object "SocketIO".
#pragma once

#include <memory>
#include <string>

#include "engine/net/socketio/Client.h"
#include "realtime/RealtimeChannel.h"

namespace realtime {

struct SocketIOChannelDef {
  std::string url;  // the real-time server's address (http, https, ws or wss)
  engine::socketio::Millis reconnectDelay{5000};
};

// Connects as soon as it wakes and reconnects on its own after a loss.
class SocketIOChannel : public RealtimeChannel {
 public:
  explicit SocketIOChannel(SocketIOChannelDef def) : def_(std::move(def)) {}

  void Awake() override;
  void OnDestroy() override;

  void Emit(std::string_view event, const nlohmann::ordered_json& arg) override;
  void On(std::string event, const engine::Lifetime& owner, EventHandler fn) override;
  void OnStatus(ChannelStatus kind, const engine::Lifetime& owner, StatusHandler fn) override;

  // Null before Awake and after OnDestroy.
  engine::socketio::Client* client() const { return client_.get(); }

 private:
  SocketIOChannelDef def_;
  std::unique_ptr<engine::socketio::Client> client_;
};

}  // namespace realtime
