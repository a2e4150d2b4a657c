// The real-time connection object of the whole run: room requests, the relay, and the dispatch
// of every server message.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/MatchContext.h"
#include "engine/os/OsServices.h"
#include "engine/runtime/Behaviour.h"
#include "realtime/GameRegistry.h"
#include "realtime/RealtimeChannel.h"
#include "realtime/RoomSeams.h"

namespace realtime {

struct TestSocketIODef {
  engine::OsServices* os = nullptr;  // null: the screen-sleep setting is left alone
  const GameRegistry* games = nullptr;  // outlives the object; null: no game's messages are routed
  core::MatchContext* match = nullptr;  // the program's match context; null: one of its own
};

// Created once, when the app starts. The first instance is Instace and survives every
// screen change together with the object "SocketIO" that carries the channel; later copies go.
// Main thread only.
class TestSocketIO : private core::MatchContextHolder, public engine::Behaviour {
 public:
  static inline TestSocketIO* Instace = nullptr;
  // Filled by the lobby and the waiting room while they show.
  static inline LobbySeam lobby;
  static inline WaitingRoomSeam waitingRoom;

  explicit TestSocketIO(TestSocketIODef def = {});

  RealtimeChannel* socket = nullptr;
  std::string& roomid;  // the match context's room
  std::string userdata;
  float playTime = 0;

  // Sets the screen to never sleep, claims Instace.
  void Awake() override;
  // Keeps "SocketIO" alive, takes its channel and listens to "open", "error", "close", "res".
  void Start() override;
  void OnDestroy() override;

  // "associateUserId" with the player's id and bearer token, so the server can tell who
  // binds this connection.
  void SendUserId();
  // "join" for the entered tournament, unless the local player already has a seat record.
  void Joinroom();
  // "gameStart" for the room and lobby.
  void StartGameBot(const std::string& roomId, const std::string& lobbyId);
  // "sendToRoom": relays data as message ev to the members of the current room.
  void Senddata(const std::string& ev, const nlohmann::ordered_json& data);
  // Leaves the room: the payload names the room, then the match context and room state reset.
  void LeaveRoom();
  // No side effects. text without any double-quote character.
  static std::string RemoveQuotes(std::string_view text);

  // One "res" message as text: logged, parsed, dispatched by "ev". Bad input is logged and
  // ignored.
  void HandelEvents(const std::string& message);
  // No side effects. The handler a message name runs (the room's own table, then the registered
  // games); empty for a name in neither.
  std::string_view HandlerName(std::string_view ev) const;

  // Room handlers (each parses the payload text and reads "data").
  void setroomid(const std::string& payload);
  void GameStart(const std::string& payload);
  void ResetRole(const std::string& payload);
  void PaymentCallBack(const std::string& payload);
  void Noti_all(const std::string& payload);

 private:
  void Emit(std::string_view event, const nlohmann::ordered_json& arg);

  TestSocketIODef def_;
};

}  // namespace realtime
