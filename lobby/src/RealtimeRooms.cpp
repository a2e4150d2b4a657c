// Room calls of the lobby on the real-time side.
#include "lobby/RealtimeRooms.h"

#include "core/DataManager.h"
#include "lobby/LobbyData.h"
#include "core/GameMoney.h"
#include "lobby/MainMenuManager.h"
#include "lobby/TournamentLoadPanel.h"
#include "lobby/Tour_Data.h"
#include "realtime/BotManager.h"
#include "realtime/TestSocketIO.h"

namespace lobby {

namespace {
// Builds the port through which the lobby drives the real-time socket and the bots, and installs
// the hooks that let the socket side call back into the lobby. The callables look up their
// singleton at the moment of the call, so the port may be built before those objects exist. When
// one is absent, actions do nothing and queries give false or an empty string.
realtime::TestSocketIO* Sio() { return realtime::TestSocketIO::Instace; }
realtime::BotManager* Bots() { return realtime::BotManager::Instance; }
}  // namespace

RoomPort RealtimeRoomPort() {
  RoomPort p;
  p.joinroom = [] {
    if (Sio()) Sio()->Joinroom();
  };
  p.leaveRoom = [] {
    if (Sio()) Sio()->LeaveRoom();
  };
  p.startGameBot = [](const std::string& room, const std::string& lobbyId) {
    if (Sio()) Sio()->StartGameBot(room, lobbyId);
  };
  p.roomid = [] { return Sio() ? Sio()->roomid : std::string(); };
  p.setPlayTime = [](float minutes) {
    if (Sio()) Sio()->playTime = minutes;
  };
  // Resets local state only; telling the other side is left to leaveRoom.
  p.forgetRoom = [] {
    if (!Sio()) return;
    Sio()->roomid.clear();
    Sio()->userdata.clear();
    Sio()->playTime = 0;
  };
  // The refund note's name follows the game type current at the time of the call, so gameType must
  // not change before it.
  p.userRefund = [] {
    if (Data()) Data()->UserRefund(core::RefundNoteName(Data()->gameType));
  };
  // The complexity is applied even when bots are not allowed.
  p.setBots = [](bool allowed, int complexity) {
    if (!Bots()) return;
    Bots()->isBotAvalible = allowed;
    Bots()->SetBotTypeFromComplexity(complexity);
  };
  p.isBotAvalible = [] { return Bots() && Bots()->isBotAvalible; };
  p.completeRoom = [](int required) { return Bots() && Bots()->CompleteRoom(required); };
  p.seatOneBot = [](const std::string& suffix) { return Bots() && Bots()->SeatOneBot(suffix); };
  p.setConnectBot = [](bool on) {
    if (Bots()) Bots()->isConnectBot = on;
  };
  p.isConnectBot = [] { return Bots() && Bots()->isConnectBot; };
  // The argument only chooses between attaching and detaching. The hooks go through
  // MainMenuManager::Instance instead of keeping the pointer, so they cannot outlive the menu they
  // were given.
  p.attachLobby = [](MainMenuManager* lobby) {
    auto& seam = realtime::TestSocketIO::lobby;
    auto& room = realtime::TestSocketIO::waitingRoom;
    // Both hook sets are static and stay filled until this reset empties them.
    if (lobby == nullptr) {
      seam = {};
      room = {};
      return;
    }
    seam.isOpen = [] { return MainMenuManager::Instance != nullptr; };
    seam.firstEntryWaitingTime = [] {
      auto* m = MainMenuManager::Instance;
      // An empty list reads as 0 seconds, the same as a finished wait; a first entry that exists
      // must not be null.
      return m && !m->tour_Datas.empty() ? m->tour_Datas.front()->secondsCount : 0.0;
    };
    seam.setFirstEntryWaitingTime = [](double s) {
      auto* m = MainMenuManager::Instance;
      if (m && !m->tour_Datas.empty()) m->tour_Datas.front()->secondsCount = s;
    };
    seam.leaveMain = [] {
      if (MainMenuManager::Instance) MainMenuManager::Instance->Leave_Main();
    };
    seam.hideTransactionProcessingPanel = [] {
      if (MainMenuManager::Instance) MainMenuManager::Instance->HideTransactionProcessingPanel();
    };
    seam.updateUICallAPI = [] {
      if (MainMenuManager::Instance) MainMenuManager::Instance->UpdateUICallAPI();
    };
    // The waiting room has its own singleton, so it can be closed while the lobby is open.
    room.isOpen = [] { return TournamentLoadPanel::Instance != nullptr; };
    room.setTwoPlayerReady = [](bool ready) {
      if (TournamentLoadPanel::Instance) TournamentLoadPanel::Instance->isTwoPlayerReady = ready;
    };
  };
  return p;
}

}  // namespace lobby
