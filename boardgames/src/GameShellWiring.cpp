// The board-game frame and gifts wired to SoundManager, TestSocketIO, BotManager and DataManager.
#include "boardgames/GameShellWiring.h"

#include <iterator>
#include <utility>

#include "contract/GiftMessages.h"
#include "core/BackendRequest.h"
#include "core/DataManager.h"
#include "core/JoinPlayerData.h"
#include "core/SoundManager.h"
#include "engine/log/DebugLog.h"
#include "realtime/BotManager.h"
#include "realtime/TestSocketIO.h"
#include "rewards/GiftScreen.h"

namespace boardgames {

namespace {

namespace gift = contract::gift;

// Gives empty text for a missing key and for a value that is not a string, so callers have one
// failure case to test. A number sent where an id is expected therefore counts as no id.
std::string GiftTextOf(const nlohmann::json& data, const char* key) {
  auto it = data.find(key);
  return it != data.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The other seat's player id as the room listed it; empty before the room is known.
std::string OtherSeatId(const core::DataManager& dm) {
  // The cast turns a negative position into a huge index, so the single size test below covers
  // both ends of the list.
  const auto at = static_cast<std::size_t>(core::OpponentPosition(dm.playerNo));
  return at < dm.joinPlayerDatas.size() ? dm.joinPlayerDatas[at].userId : std::string();
}

// A sender of our room: not us, and the other seat when the room named it.
bool FromOtherSeat(const core::DataManager& dm, const std::string& sender) {
  // GiftTextOf gives an empty sender when the message has none, so that is refused here. Our own
  // id is refused too, or our own gift coming back would play as one received.
  if (sender.empty() || sender == dm.playerData._id) return false;
  const std::string other = OtherSeatId(dm);
  // While the other seat is still unknown, a sender other than us passes. Once it is known as "b",
  // only "b" passes and "c" is dropped.
  return other.empty() || other == sender;
}

}  // namespace

// The callbacks look up their singletons when they run, so those objects may be replaced after the
// frame is made. The exception is prefs, a pointer taken once here: DataManager must exist before
// this call for the settings to be stored.
GameShellHooks GameShellHooksFromRealtime() {
  GameShellHooks h;
  h.click = [] {
    if (core::SoundManager::Instance) core::SoundManager::Instance->ButtonClick();
  };
  h.stopLobbyMusic = [] {
    if (core::SoundManager::Instance) core::SoundManager::Instance->StopBackgroundMusic();
  };
  h.startLobbyMusic = [] {
    if (core::SoundManager::Instance) core::SoundManager::Instance->StartBackgroundMusic();
  };
  h.leaveRoom = [] {
    if (realtime::TestSocketIO::Instace) realtime::TestSocketIO::Instace->LeaveRoom();
    // The computer-player flags are cleared even when there is no socket object to leave the room
    // with.
    if (realtime::BotManager* bots = realtime::BotManager::Instance) {
      bots->isBotAvalible = false;
      bots->isConnectBot = false;
    }
  };
  h.loadLobby = [] {
    if (core::DataManager::Instance == nullptr) return;
    engine::App& app = core::DataManager::Instance->app();
    if (app.inFrame()) {
      app.LoadScene("Main");  // at the end of this frame
    } else {
      // Pressed between frames: loading now would destroy the button inside its own click.
      app.mainQueue().Post([&app] { app.LoadScene("Main"); });
    }
  };
  h.prefs = core::DataManager::Instance ? &core::DataManager::Instance->prefs() : nullptr;
  h.modeType = [] { return core::DataManager::Instance ? core::DataManager::Instance->modeType : 0; };
  // done receives one of three results: nullopt when the request failed or the answer is no JSON
  // object, empty text when the answer lacks a data object or a text status, otherwise the status
  // itself. Without DataManager, a backend or the socket object nothing is sent and done is not
  // called.
  h.gameStatus = [](std::function<void(std::optional<std::string>)> done) {
    core::DataManager* dm = core::DataManager::Instance;
    realtime::TestSocketIO* io = realtime::TestSocketIO::Instace;
    if (dm == nullptr || !dm->hasBackend() || io == nullptr) return;
    auto request = core::BackendRequest::Form("/api/v1/players/gamestatus", {{"gameId", io->roomid}}).WithOverlay();
    dm->backend().Send(request, dm->lifetime(), [done = std::move(done)](const core::BackendAnswer& a) {
      if (a.transportError || !a.envelope.is_object()) {
        done(std::nullopt);
        return;
      }
      const auto data = a.envelope.find("data");
      done(data != a.envelope.end() && data->is_object() ? GiftTextOf(*data, "status") : std::string());
    });
  };
  h.log = [](const std::string& line) { engine::Log().Line(line); };
  return h;
}

// ordered_json keeps the fields in the order they are assigned below. Without DataManager or the
// socket object the gift is silently not sent.
void SendGiftToRoom(const std::string& giftId) {
  const core::DataManager* dm = core::DataManager::Instance;
  realtime::TestSocketIO* io = realtime::TestSocketIO::Instace;
  if (dm == nullptr || io == nullptr) return;
  nlohmann::ordered_json f;
  f[gift::kPlayerID] = dm->playerData._id;
  f[gift::kTournamentID] = dm->tournamentID;
  f[gift::kRoomId] = io->roomid;
  f[gift::kGiftId] = giftId;
  io->Senddata(gift::kSendGift, f);
}

GameUIManager* CreateGameShellFromRealtime(engine::App& app, engine::ui::LayoutLibrary& layouts, GameShellConfig config) {
  return CreateGameShell(app, layouts, std::move(config), GameShellHooksFromRealtime(), SendGiftToRoom);
}

void ReceiveGiftMessage(const std::string& ev, const nlohmann::json& data) {
  const core::DataManager* dm = core::DataManager::Instance;
  const realtime::TestSocketIO* io = realtime::TestSocketIO::Instace;
  rewards::GiftScreen* screen = rewards::GiftScreen::Instance;
  // An empty room id of ours must stop here: a message without a room id also reads as empty text,
  // and the comparison below would take the two as equal.
  if (dm == nullptr || io == nullptr || screen == nullptr || !data.is_object() || io->roomid.empty()) return;
  if (GiftTextOf(data, gift::kRoomId) != io->roomid) return;
  if (ev == gift::kSendGift) {
    if (!FromOtherSeat(*dm, GiftTextOf(data, gift::kPlayerID))) return;
    if (GiftTextOf(data, gift::kTournamentID) != dm->tournamentID) return;
    const std::string id = GiftTextOf(data, gift::kGiftId);
    if (!id.empty()) screen->ReceiveGift(id);
  } else if (ev == gift::kSendGiftMessage) {
    if (!FromOtherSeat(*dm, GiftTextOf(data, gift::kSendPlayerID))) return;
    // This form names both ends, so besides the sender the receiver must be this player.
    if (GiftTextOf(data, gift::kReceivePlayerID) != dm->playerData._id) return;
    auto no = data.find(gift::kGiftNo);
    if (no == data.end() || !no->is_number_integer()) return;
    // The message carries a number that is turned into a gift id through the shared list: 3 gives
    // "melon", and a number not in the list shows nothing.
    for (const GiftBox& g : MatchGifts())
      if (g.giftNo == no->get<int>()) screen->ReceiveGift(g.giftId);
  }
}

// The listed events share one handler, so ReceiveGiftMessage has to tell them apart by name; an
// event it does not know falls through without effect.
realtime::GameDef GiftMessages() {
  realtime::GameDef def;
  def.receives.assign(std::begin(gift::kReceived), std::end(gift::kReceived));
  def.onMessage = ReceiveGiftMessage;
  return def;
}

}  // namespace boardgames
