// Engine.IO 4 frames and Socket.IO 5 packets under the client's names: the codec itself is
// shared with the real-time server (contract/SocketIo.h).
#pragma once

#include "contract/SocketIo.h"

namespace engine::socketio {

using contract::socketio::DepthWithin;
using contract::socketio::EncodeConnect;
using contract::socketio::EncodeEvent;
using contract::socketio::EngineFrame;
using contract::socketio::EngineType;
using contract::socketio::EventName;
using contract::socketio::FillPlaceholders;
using contract::socketio::IsReservedEvent;
using contract::socketio::Json;
using contract::socketio::kMaxAttachments;
using contract::socketio::kMaxJsonDepth;
using contract::socketio::OpenInfo;
using contract::socketio::Packet;
using contract::socketio::PacketType;
using contract::socketio::ParseEngineFrame;
using contract::socketio::ParseOpen;
using contract::socketio::ParsePacket;

}  // namespace engine::socketio
