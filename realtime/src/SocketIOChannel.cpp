// The channel over the Socket.IO client.
#include "realtime/SocketIOChannel.h"

#include "contract/Realtime.h"
#include "engine/log/DebugLog.h"
#include "engine/runtime/App.h"

namespace realtime {

// The client lives from here to OnDestroy. Outside that span Emit, On and OnStatus do nothing, so
// handlers have to be registered after Awake.
void SocketIOChannel::Awake() {
  engine::socketio::ClientDef def;
  def.url = def_.url;
  def.path = contract::rt::kPath;
  def.query = contract::rt::kQuery;
  def.mainQueue = &app().mainQueue();
  def.reconnectDelay = def_.reconnectDelay;
  client_ = std::make_unique<engine::socketio::Client>(std::move(def));
}

void SocketIOChannel::OnDestroy() { client_.reset(); }

void SocketIOChannel::Emit(std::string_view event, const nlohmann::ordered_json& arg) {
  if (!client_) return;
  const auto result = client_->Emit(event, arg);
  // Any result but Queued is only logged: the caller is not told, and this class does not keep the
  // event to send it later.
  if (result != engine::socketio::EmitResult::Queued) engine::Log().Line("[SocketIO] not sent: ", event);
}

void SocketIOChannel::On(std::string event, const engine::Lifetime& owner, EventHandler fn) {
  if (client_) client_->On(std::move(event), owner, std::move(fn));
}

void SocketIOChannel::OnStatus(ChannelStatus kind, const engine::Lifetime& owner, StatusHandler fn) {
  if (!client_) return;
  // Close is what remains after the two tests, so a new ChannelStatus value would be registered as
  // Close until it gets a case here.
  const auto status = kind == ChannelStatus::Open    ? engine::socketio::Status::Open
                      : kind == ChannelStatus::Error ? engine::socketio::Status::Error
                                                     : engine::socketio::Status::Close;
  client_->OnStatus(status, owner, std::move(fn));
}

}  // namespace realtime
