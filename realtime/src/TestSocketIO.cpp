// The real-time connection object: room requests, relay, dispatch and the room handlers.
#include "realtime/TestSocketIO.h"

#include <algorithm>
#include <array>
#include <utility>

#include "contract/Realtime.h"
#include "core/DataManager.h"
#include "core/PrefKeys.h"
#include "engine/log/DebugLog.h"
#include "engine/runtime/App.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/SingleInstance.h"

namespace realtime {

namespace rt = contract::rt;
using json = nlohmann::json;
using ordered_json = nlohmann::ordered_json;

namespace {

// The views own nothing, so a route must name text that outlives the table, as string literals do.
struct Route {
  std::string_view ev, handler;
};

// The room's own messages. A game's messages come from its registration; names relayed by our
// games and never handled on arrival (echoes) are simply absent.
constexpr std::array<Route, 14> kRoutes{{
    {"join", "setroomid"},
    {"gameStart", "GameStart"},
    {"leave", "ResetRole"},
    {"disconnect", "ResetRole"},
    {"moveuser", "ResetRole"},
    {"approved_notify", "PaymentCallBack"},
    {"notification_all", "Noti_all"},
    {"setGameData", "GetRoomData"},
    {"AddBot", "AddRequiredPlayers"},
    {"LaunchGame", "LaunchGame"},
    {"cutmoney", "CutmoneY"},
    {"Gift", "Gift"},
    {"beat", "Beat"},
    {"notification_player", "Noti_player"},
}};

// Leading and trailing double quotes off; inner ones stay.
std::string TrimQuotes(std::string_view text) {
  while (!text.empty() && text.front() == '"') text.remove_prefix(1);
  while (!text.empty() && text.back() == '"') text.remove_suffix(1);
  return std::string(text);
}

// The "data" object of a payload text; null when the text or its "data" is not usable.
json DataOf(const std::string& payload) {
  // The false turns exceptions off: broken text gives a discarded value, which is not an object
  // and so ends as null.
  json message = json::parse(payload, nullptr, false);
  if (!message.is_object()) return nullptr;
  auto it = message.find(rt::kData);
  if (it == message.end()) return nullptr;
  return std::move(*it);
}

// A member as text: strings as they are, numbers in their JSON form, anything else `fallback`.
std::string TextOf(const json& object, const char* key, std::string fallback = {}) {
  // find on a value that is not an object gives end(), so a malformed user entry yields the
  // fallback instead of throwing.
  auto it = object.find(key);
  if (it == object.end()) return fallback;
  if (it->is_string()) return it->get<std::string>();
  // An id sent as the number 12 reads as "12" and can be compared with ids held as text.
  if (it->is_number()) return it->dump();
  return fallback;
}

// Stricter than TextOf: a number does not count as text here.
bool HasText(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string();
}

int IntOf(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return 0;
  // The fraction is cut off, so 3.9 gives 3.
  return static_cast<int>(it->get<double>());
}

// The users array of a room message; an empty array when absent or of another type.
json UsersOf(const json& data) {
  auto it = data.find(rt::kUsers);
  return it != data.end() && it->is_array() ? *it : json::array();
}

// A user lacking a text name, user id or lobby id is skipped silently. Seats come from the
// position in the users array, so the skipped seat stays empty and later users do not move up.
// Balance, avatar and picture may be missing.
void Seat(core::DataManager& dm, const json& user, int seat) {
  if (!user.is_object() || !HasText(user, rt::kName) || !HasText(user, rt::kUserId) || !HasText(user, rt::kLobbyId))
    return;
  dm.AddRoomUser(user[rt::kUserId].get<std::string>(), user[rt::kName].get<std::string>(),
                 user[rt::kLobbyId].get<std::string>(), TextOf(user, rt::kBalance), seat, IntOf(user, rt::kAvtar),
                 TextOf(user, rt::kPPicture));
}

}  // namespace

// The base class is built first, so match_ is set by the time roomid is initialised from it.
TestSocketIO::TestSocketIO(TestSocketIODef def) : MatchContextHolder(def.match), roomid(match_->roomId), def_(def) {}

void TestSocketIO::Awake() {
  if (!engine::ClaimInstance(this, Instace)) {
    // The screen's own "SocketIO" would open a second connection: it goes with this copy.
    engine::GameObject* kept = Instace->socket ? Instace->socket->gameObject() : nullptr;
    // The root that carries the kept instance's channel is spared, since its socket still points
    // there.
    for (const auto& root : app().roots())
      if (root->name() == "SocketIO" && root.get() != kept && !root->destroyed()) app().Destroy(root.get());
    return;
  }
  if (def_.os != nullptr) def_.os->SetScreenSleep(engine::ScreenSleep::Never);
}

void TestSocketIO::Start() {
  // A copy that lost the claim in Awake must not install its own room callback or register a
  // second set of handlers, or each message would be handled twice.
  if (Instace != this) return;
  // The callback captures this object, so OnDestroy has to clear it.
  if (core::DataManager* dm = core::DataManager::Instance) dm->currentRoomId = [this] { return roomid; };
  engine::GameObject* holder = app().FindRoot("SocketIO");
  if (holder == nullptr) {
    engine::Log().Line("[SocketIO] no object named SocketIO");
    return;
  }
  // The holder has to survive screen changes because socket keeps pointing at its component.
  app().DontDestroyOnLoad(holder);
  socket = holder->GetComponent<RealtimeChannel>();
  if (socket == nullptr) {
    engine::Log().Line("[SocketIO] the SocketIO object has no client");
    return;
  }
  socket->OnStatus(ChannelStatus::Open, lifetime(), [](const std::string& text) {
    engine::Log().Line("[SocketIO] Open received===::: ", "open", " ", text);
  });
  socket->OnStatus(ChannelStatus::Error, lifetime(), [](const std::string& text) {
    engine::Log().Line("[SocketIO] Error received===::: ", "error", " ", text);
  });
  socket->OnStatus(ChannelStatus::Close, lifetime(), [](const std::string& text) {
    engine::Log().Line("[SocketIO] Close received===::: ", "close", " ", text);
  });
  // Room and game messages all arrive under this one event; the "ev" inside the message selects
  // the handler.
  socket->On(rt::kRes, lifetime(), [this](const ordered_json& args) {
    if (!args.is_array() || args.empty()) {
      // Empty text does not parse, so HandelEvents logs the message and ignores it.
      HandelEvents("");
      return;
    }
    const ordered_json& first = args[0];
    // The handlers parse text themselves, so an argument that arrives as an object is turned back
    // into JSON text.
    HandelEvents(first.is_string() ? first.get<std::string>() : first.dump());
  });
}

void TestSocketIO::OnDestroy() {
  // A losing copy must leave alone the callback that belongs to the live instance.
  if (Instace != this) return;
  if (core::DataManager* dm = core::DataManager::Instance) dm->currentRoomId = nullptr;
  engine::ReleaseInstance(this, Instace);
}

void TestSocketIO::Emit(std::string_view event, const ordered_json& arg) {
  // The event is dropped, not stored, so a caller that needs it sent must emit it again after
  // Start has found the channel.
  if (socket == nullptr) {
    engine::Log().Line("[SocketIO] not connected, dropped ", event);
    return;
  }
  socket->Emit(event, arg);
}

void TestSocketIO::SendUserId() {
  core::DataManager* dm = core::DataManager::Instance;
  if (dm == nullptr) return;
  ordered_json arg;
  arg[rt::kUserId] = dm->playerData._id;
  arg[rt::kToken] = dm->prefs().GetString(core::prefkey::kToken, "");
  Emit(rt::kAssociateUserId, arg);
}

void TestSocketIO::Joinroom() {
  core::DataManager* dm = core::DataManager::Instance;
  if (dm == nullptr) return;
  // When CheckRoomUser refuses the local player, no join goes out and the caller is not told.
  if (!dm->CheckRoomUser(dm->LocalPlayerId())) return;
  const std::string first = dm->playerData.firstName;
  ordered_json arg;
  arg[rt::kUserId] = TrimQuotes(dm->playerData._id);
  arg[rt::kName] = TrimQuotes(first.empty() ? dm->GetDefaultPlayerName() : first);
  arg[rt::kBalance] = dm->playerData.balance;
  arg[rt::kLobbyId] = dm->tournamentID;
  arg[rt::kMaxp] = dm->maxPlayer;
  arg[rt::kAvtar] = dm->GetAvatarValue();
  arg[rt::kPPicture] = dm->prefs().GetString(core::prefkey::kProfileURL, "");
  arg[rt::kToken] = dm->prefs().GetString(core::prefkey::kToken, "");
  // The lobby hook is optional; without it the waiting time is sent as 0.
  arg[rt::kWaitingTime] = lobby.firstEntryWaitingTime ? lobby.firstEntryWaitingTime() : 0.0;
  Emit(rt::kJoin, arg);
}

void TestSocketIO::StartGameBot(const std::string& roomId, const std::string& lobbyId) {
  core::DataManager* dm = core::DataManager::Instance;
  ordered_json arg;
  arg[rt::kRoom] = roomId;
  arg[rt::kLobbyId] = lobbyId;
  // Without a DataManager the request still goes out, with an empty user id.
  arg[rt::kUserId] = dm ? TrimQuotes(dm->playerData._id) : std::string();
  Emit(rt::kGameStart, arg);
}

// Wraps a game's data with the current room, using the same "ev" and "data" keys that HandelEvents
// and DataOf read from incoming messages.
void TestSocketIO::Senddata(const std::string& ev, const ordered_json& data) {
  ordered_json envelope;
  envelope[rt::kRoom] = roomid;
  envelope[rt::kEv] = ev;
  envelope[rt::kData] = data;
  Emit(rt::kSendToRoom, envelope);
}

void TestSocketIO::LeaveRoom() {
  ordered_json arg;
  // The room id has to be copied before roomid is cleared below, since the leave message is sent
  // last and must still name the room.
  arg[rt::kRoom] = roomid;
  if (core::DataManager* dm = core::DataManager::Instance) dm->match().LeaveTournament();
  roomid.clear();
  userdata.clear();
  playTime = 0;
  Emit(rt::kLeave, arg);
}

std::string TestSocketIO::RemoveQuotes(std::string_view text) {
  std::string out(text);
  // Unlike TrimQuotes this drops inner quotes too: a"b" becomes ab, where TrimQuotes gives a"b.
  out.erase(std::remove(out.begin(), out.end(), '"'), out.end());
  return out;
}

std::string_view TestSocketIO::HandlerName(std::string_view ev) const {
  // The room's routes are searched before the games', so a game cannot take over a message such as
  // "join".
  for (const Route& r : kRoutes)
    if (!r.ev.empty() && r.ev == ev) return r.handler;
  return def_.games != nullptr ? def_.games->HandlerOf(ev) : std::string_view();
}

// Finds the handler name for the message's ev and passes on the whole message text, not just its
// data; each handler extracts "data" again through DataOf. Messages that are no JSON object or
// have no text ev are logged and dropped, and an ev with no handler name ends quietly.
void TestSocketIO::HandelEvents(const std::string& message) {
  engine::Log().Line(message);
  const json parsed = json::parse(message, nullptr, false);
  if (!parsed.is_object()) {
    engine::Log().Line("[SocketIO] res message is not a JSON object, ignored");
    return;
  }
  auto evIt = parsed.find(rt::kEv);
  if (evIt == parsed.end() || !evIt->is_string()) {
    engine::Log().Line("[SocketIO] res message without a text ev, ignored");
    return;
  }
  const std::string ev = TrimQuotes(evIt->get<std::string>());
  engine::Log().Line("Events===:::", ev);
  const std::string_view handler = HandlerName(ev);
  if (handler.empty()) return;
  if (handler == "setroomid") {
    setroomid(message);
  } else if (handler == "GameStart") {
    GameStart(message);
  } else if (handler == "ResetRole") {
    ResetRole(message);
  } else if (handler == "PaymentCallBack") {
    PaymentCallBack(message);
  } else if (handler == "Noti_all") {
    Noti_all(message);
  } else if (const GameDef* game = def_.games ? def_.games->ForMessage(ev) : nullptr) {
    // Room routes without a branch above, such as "Gift" and "Beat", also get here when a game
    // lists the same ev. The data given to onMessage is null when the message has none, so a game
    // must check it.
    if (game->onMessage) game->onMessage(ev, DataOf(message));
  } else {
    // Accepted and read; the client has nothing to do with these.
    (void)DataOf(message);
  }
}

// Takes over the room named by a join message and seats its users. The order matters: roomid and
// userdata are updated before the checks on users and room size, so they change even when nobody
// can be seated.
void TestSocketIO::setroomid(const std::string& payload) {
  core::DataManager* dm = core::DataManager::Instance;
  const json data = DataOf(payload);
  if (dm == nullptr || !data.is_object()) {
    engine::Log().Line("[SocketIO] join without a data object, ignored");
    return;
  }
  // Set here as well because Start skips it when no DataManager exists yet.
  dm->currentRoomId = [this] { return roomid; };
  roomid = TextOf(data, rt::kRoomName);
  const json users = UsersOf(data);
  // The waiting time is taken from the last user in the list, and only while the lobby is open.
  if (lobby.Open() && !users.empty() && users.back().is_object()) {
    auto wt = users.back().find(rt::kWaitingTime);
    if (wt != users.back().end() && wt->is_number() && lobby.setFirstEntryWaitingTime)
      lobby.setFirstEntryWaitingTime(wt->get<double>());
  }
  userdata = users.dump();
  if (users.empty() || !users[0].is_object()) return;
  auto maxpIt = users[0].find(rt::kMaxp);
  // Only a JSON number names the room size; the text "2" seats nobody.
  if (maxpIt == users[0].end() || !maxpIt->is_number()) return;
  // Compared as a double, so 2.0 counts as 2 while 2.5 matches no branch and seats nobody.
  const double maxp = maxpIt->get<double>();
  const std::string& game = dm->gameType;
  const int count = static_cast<int>(users.size());
  if (maxp == 2) {
    // playerNo 0 means not yet assigned. The first join handled fixes it from the number of users
    // present, so the local player gets 1 when alone and 2 when one was there before; later joins
    // leave it unchanged.
    if (dm->playerNo == 0) {
      dm->isTwoPlayer = true;
      dm->playerNo = count;
      // Two-player Ludo uses seats 1 and 3, so the second player's number becomes 3 to match the
      // seat given below.
      if (game == "Ludo" && dm->playerNo == 2) dm->playerNo = 3;
    }
    for (int i = 0; i < count; ++i) {
      // With two users, Ludo gives seats 1 and 3 and the other games 1 and 2.
      int seat = i + 1;
      if (game == "Ludo") seat = i == 0 ? 1 : 3;
      else if (game == "Carrom" || game == "Pool" || game == "Chess") seat = i == 0 ? 1 : 2;
      Seat(*dm, users[i], seat);
    }
  } else if (maxp == 4) {
    if (dm->playerNo == 0) {
      dm->isTwoPlayer = false;
      dm->isFourPlayer = true;
      dm->playerNo = count;
      if (game == "Ludo" && dm->playerNo == 2) dm->playerNo = 1;
    }
    for (int i = 0; i < count && i <= 4; ++i) Seat(*dm, users[i], i + 1);
  } else if (maxp == 5) {
    // Seats count from 0 in rooms of five and six, but from 1 in the smaller rooms.
    for (int i = 0; i < count; ++i) {
      // The size is read again on each pass because Seat may have added a player.
      if (dm->joinPlayerDatas.size() < 6) {
        Seat(*dm, users[i], i);
      } else {
        engine::Log().Line("Adding failed obj.Count : ", count, " ", dm->joinPlayerDatas.size(), " ",
                           TextOf(users[i], rt::kName));
      }
    }
  } else if (maxp == 6) {
    // Six-player rooms are seated only while the lobby is open; roomid and userdata are already
    // updated by then.
    if (!lobby.Open()) return;
    for (int i = 0; i < count && dm->joinPlayerDatas.size() <= 6; ++i) Seat(*dm, users[i], i);
  }
}

void TestSocketIO::GameStart(const std::string& payload) {
  core::DataManager* dm = core::DataManager::Instance;
  const json data = DataOf(payload);
  if (dm == nullptr || !data.is_object()) return;
  // Lobby and room must both match, so a start meant for another table is ignored. Quotes are
  // removed first because they would make equal ids differ.
  if (RemoveQuotes(TextOf(data, rt::kLobbyId)) != dm->tournamentID) return;
  if (RemoveQuotes(TextOf(data, rt::kRoom)) != roomid) return;
  if (!waitingRoom.Open() || !waitingRoom.setTwoPlayerReady) return;
  // The hook gets true for exactly two users; a missing users array counts as zero and gives
  // false.
  waitingRoom.setTwoPlayerReady(UsersOf(data).size() == 2);
}

// Handles "leave", "disconnect" and "moveuser" alike: stores the remaining users and, in a
// two-player match, decides whether the local player wins because the opponent has gone.
void TestSocketIO::ResetRole(const std::string& payload) {
  core::DataManager* dm = core::DataManager::Instance;
  const json data = DataOf(payload);
  if (dm == nullptr || !data.is_object()) return;
  const json users = UsersOf(data);
  // Stored before the early returns, so userdata follows the room in matches of every size.
  userdata = users.dump();
  if (!dm->isTwoPlayer || users.empty()) return;
  const std::string me = dm->LocalPlayerId();
  // The win needs the local player in the remaining list; without that, a message about their own
  // departure would count as a victory.
  const bool stillHere = std::any_of(users.begin(), users.end(), [&](const json& u) {
    return u.is_object() && RemoveQuotes(TextOf(u, rt::kUserId)) == me;
  });
  if (!stillHere) return;
  // This comes before the walk-over checks, so the lobby is told even when the game has no
  // onOpponentLeft.
  if (lobby.Open() && lobby.leaveMain) lobby.leaveMain();
  const GameDef* game = def_.games != nullptr ? def_.games->ForType(dm->gameType) : nullptr;
  if (game == nullptr || !game->onOpponentLeft) return;
  if (TextOf(data, rt::kRoom) != roomid) return;
  // The first remaining user must belong to the current tournament, so a message from another
  // lobby cannot end this match.
  if (!users[0].is_object() || TextOf(users[0], rt::kLobbyId) != dm->tournamentID) return;
  // Walk-over: the game's match, when one runs, goes to the one left in the room.
  game->onOpponentLeft();
}

void TestSocketIO::PaymentCallBack(const std::string& payload) {
  const json data = DataOf(payload);
  if (!data.is_object()) return;
  auto tx = data.find(rt::kTransaction);
  if (tx == data.end() || !tx->is_object()) return;
  // Any other status, or a closed lobby, changes nothing, so the processing panel stays as it is.
  if (TextOf(*tx, rt::kPaymentStatus) != "SUCCESS" || !lobby.Open()) return;
  if (lobby.hideTransactionProcessingPanel) lobby.hideTransactionProcessingPanel();
  if (lobby.updateUICallAPI) lobby.updateUICallAPI();
}

void TestSocketIO::Noti_all(const std::string& payload) {
  (void)DataOf(payload);
  engine::Log().Line("notification_all===:::");
}

}  // namespace realtime
