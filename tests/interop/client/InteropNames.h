// The names the client interop tests speak in: our client's, and the servers' and pumps' they share.
#pragma once

#include <chrono>

#include "NodeServer.h"
#include "engine/net/socketio/Client.h"

using namespace std::chrono_literals;
using engine::MainQueue;
using engine::socketio::AckReply;
using engine::socketio::Client;
using engine::socketio::EmitResult;
using engine::socketio::Json;
using engine::socketio::State;
using testing_sio::ChildServer;
using testing_sio::Def;
using testing_sio::NodeServer;
using testing_sio::Probe;
using testing_sio::PumpFor;
using testing_sio::PumpUntil;
