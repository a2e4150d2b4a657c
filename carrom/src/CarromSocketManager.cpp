// Building the carrom messages: common fields first, the message's own, then "RoomId".
#include "carrom/CarromSocketManager.h"

#include <iterator>
#include <optional>
#include <string_view>

#include "boardgames/MatchWinManager.h"
#include "carrom/BoardDigest.h"
#include "carrom/OfflineGameManager.h"
#include "contract/CarromMessages.h"
#include "contract/NumberText.h"
#include "core/DataManager.h"
#include "engine/log/DebugLog.h"

namespace carrom {
namespace {

using nlohmann::ordered_json;

// Floats go out in their shortest decimal form (0.1, not 0.100000001).
double Wire(float v) { return contract::ParseNumber(contract::FloatText(v)).value_or(0.0); }

// ordered_json keeps insertion order, so the components go out as x, y, z. Vectors reads them back
// by name, not by place.
ordered_json VecJson(const Vec3& v) {
  ordered_json j;
  j["x"] = Wire(v.x);
  j["y"] = Wire(v.y);
  j["z"] = Wire(v.z);
  return j;
}

}  // namespace

// Holds the first live socket built with roomInstance set, and is null before and after its life.
// The result callback reads the match through it.
CarromSocketManager* CarromSocketManager::Instance = nullptr;

CarromSocketManager::CarromSocketManager(Relay relay, SenderSource sender, bool roomInstance)
    : relay_(std::move(relay)), sender_(std::move(sender)) {
  // The first room instance keeps the slot; another one built while it lives leaves the pointer
  // alone.
  if (roomInstance && !Instance) Instance = this;
  // Only a phone's own board ends on the result panel (a computer's board runs on other threads).
  if (roomInstance) RegisterCarromResult();
}

// The result panel of the carrom screen reads the match here, once (isOpenWin).
void RegisterCarromResult() {
  // The lambda captures nothing and looks Instance up at call time, so it can stay registered
  // after the socket is destroyed and then returns nullopt.
  boardgames::MatchWinManager::RegisterGame("Carrom", []() -> std::optional<boardgames::MatchScores> {
    CarromSocketManager* socket = CarromSocketManager::Instance;
    if (socket == nullptr || core::DataManager::Instance == nullptr) {
      engine::Log().Line("Match result: no match to read");
      return std::nullopt;
    }
    // isOpenWin is a latch: the first read sets it and gets the scores, and a further read gets
    // nullopt while it stays set.
    if (socket->isOpenWin) return std::nullopt;
    socket->isOpenWin = true;
    const int mine = socket->playerScoreCnt1;
    const int theirs = socket->playerScoreCnt2;
    const bool left = socket->isOtherPlayLeft;
    return boardgames::MatchScores{mine, theirs, left, boardgames::MatchWinManager::Decide(mine, theirs, left)};
  });
}

// Only the socket that holds the slot clears it, so destroying another one does not take the live
// match away from the result callback.
CarromSocketManager::~CarromSocketManager() {
  if (Instance == this) Instance = nullptr;
}

// Without a sender the seat is 0, which SendCarromDigest treats like seat 1: positions are not
// turned.
int CarromSocketManager::GetCurrentPlayerNo() const { return sender_ ? sender_().playerNo : 0; }

// All the Send methods end here. Without a relay or a sender the message is silently dropped. The
// sender is asked anew for each message, so the ids are those of the moment of sending.
void CarromSocketManager::Send(const std::string& ev, ordered_json fields) {
  if (!relay_ || !sender_) return;
  const CarromSender who = sender_();
  ordered_json data;
  data[contract::carrom::kPlayerID] = who.playerId;
  data[contract::carrom::kTournamentID] = who.tournamentId;
  data[contract::carrom::kPlayerNo] = who.playerNo;
  // A field named like a common one would replace its value but keep its earlier position. RoomId
  // is assigned afterwards, so the sender's value wins there.
  if (fields.is_object()) {
    for (auto& [key, value] : fields.items()) data[key] = std::move(value);
  }
  data[contract::carrom::kRoomId] = who.roomId;
  relay_(ev, data);
}

// An empty object adds no fields, so the message carries only the ids and the seat.
void CarromSocketManager::SendCarromTurn() { Send(contract::carrom::kCarromTurn, ordered_json::object()); }

void CarromSocketManager::SendCarromStrikeMove(float sliderPos) {
  ordered_json f;
  f["SliderPos"] = Wire(sliderPos);
  Send(contract::carrom::kCarromStrikeMove, std::move(f));
}

void CarromSocketManager::SendCarromStrikeAngel(float x, float y, float z) {
  ordered_json f;
  f["SliderAngleX"] = Wire(x);
  f["SliderAngleY"] = Wire(y);
  f["SliderAngleZ"] = Wire(z);
  Send(contract::carrom::kCarromStrikeAngel, std::move(f));
}

void CarromSocketManager::SendCarromStrikeAngelOff() { Send(contract::carrom::kCarromStrikeAngelOff, ordered_json::object()); }

void CarromSocketManager::SendCarromStrikeForce(float x, float y, float z) {
  ordered_json f;
  f["ForceAngleX"] = Wire(x);
  f["ForceAngleY"] = Wire(y);
  f["ForceAngleZ"] = Wire(z);
  Send(contract::carrom::kCarromStrikeForce, std::move(f));
}

void CarromSocketManager::TriggerPucks(float timestamp, const std::vector<Vec3>& ballData,
                                       const std::vector<Vec3>& strikerData) {
  ordered_json f;
  f["Timestamp"] = Wire(timestamp);
  // Set to an array up front so that an empty vector goes out as [] and not as null.
  f["BallData"] = ordered_json::array();
  for (const Vec3& v : ballData) f["BallData"].push_back(VecJson(v));
  f["StrikerData"] = ordered_json::array();
  for (const Vec3& v : strikerData) f["StrikerData"].push_back(VecJson(v));
  Send(contract::carrom::kTriggerPucks, std::move(f));
}

// Colors and Positions are parallel: letter k gives the colour of position k, and CarromDigest
// drops the message if their lengths differ. From seat 2 a piece at (1.5, -2) goes out as (-1.5,
// 2, 0), and the receiver's second turn restores (1.5, -2).
void CarromSocketManager::SendCarromDigest(int shot, const std::string& digest, const BoardSnapshot& board) {
  const float turn = GetCurrentPlayerNo() == 2 ? -1.0f : 1.0f;  // positions go out in our frame
  ordered_json f;
  f["Shot"] = shot;
  f["Digest"] = digest;
  std::string colors;
  ordered_json positions = ordered_json::array();
  for (const BoardSnapshot::Piece& p : board.pieces) {
    colors += p.color == Color::WHITE ? 'W' : p.color == Color::RED ? 'R' : 'B';
    positions.push_back(VecJson({turn * p.position.x, turn * p.position.y, 0.0f}));
  }
  f["Colors"] = colors;
  f["Positions"] = std::move(positions);
  f["Scores"] = {board.scores[0], board.scores[1]};
  f["RedPending"] = {board.redPending[0], board.redPending[1]};
  f["RedCovered"] = board.redCovered;
  Send(contract::carrom::kCarromDigest, std::move(f));
}

void CarromSocketManager::SendCarromTimeOver(int shot) {
  ordered_json f;
  f["Shot"] = shot;
  Send(contract::carrom::kCarromTimeOver, std::move(f));
}

void CarromSocketManager::SendPauseDataCarrom() { Send(contract::carrom::kCarromPause, ordered_json::object()); }
void CarromSocketManager::SendResumeDataCarrom() { Send(contract::carrom::kCarromResume, ordered_json::object()); }

namespace {

using nlohmann::json;

// A missing key, a wrong type or a non-object gives 0. The contains test must come before the
// indexing, because operator[] on a const json does not insert a missing key and is undefined
// there.
float Number(const json& o, const char* key) {
  return o.is_object() && o.contains(key) && o[key].is_number() ? o[key].get<float>() : 0.0f;
}

std::string TextOf(const json& o, const char* key) {
  return o.is_object() && o.contains(key) && o[key].is_string() ? o[key].get<std::string>() : std::string();
}

// An element that is not an object becomes (0, 0, 0) instead of being skipped, so the result is as
// long as the array and indexes still line up with Colors.
std::vector<Vec3> Vectors(const json& o, const char* key) {
  std::vector<Vec3> out;
  if (!o.is_object() || !o.contains(key) || !o[key].is_array()) return out;
  for (const json& v : o[key]) out.push_back({Number(v, "x"), Number(v, "y"), Number(v, "z")});
  return out;
}

}  // namespace

// Each handler calls this before it touches match, so the null test here is what allows them to
// dereference it. A message passes only from another player id and another seat in the same
// tournament and room, which also drops our own messages if they are echoed back. For seat 1,
// PlayerNo 2 passes and PlayerNo 1 does not.
bool CarromSocketManager::PassesFilter(const json& data) const {
  if (!match || !sender_ || !data.is_object()) return false;
  const CarromSender me = sender_();
  const int playerNo = data.contains("PlayerNo") && data["PlayerNo"].is_number_integer() ? data["PlayerNo"].get<int>() : 0;
  return TextOf(data, "PlayerID") != me.playerId && TextOf(data, "TournamentID") == me.tournamentId &&
         TextOf(data, "RoomId") == me.roomId && playerNo != me.playerNo;
}

// Only the side that is not the server takes the turn from this message; on the server side it has
// no effect.
void CarromSocketManager::SetNextPlayer(const json& data) {
  if (PassesFilter(data) && !match->isServer) match->ReceiveTurn();
}

void CarromSocketManager::SetStrikeMove(const json& data) {
  if (PassesFilter(data)) match->StrikeMoveSocket(Number(data, "SliderPos"));
}

// The angles are handed on as sent, without the half turn that digest positions get. A missing
// component counts as 0.
void CarromSocketManager::SetStrikeAngle(const json& data) {
  if (!PassesFilter(data)) return;
  match->OpponentAngel(Number(data, "SliderAngleX"), Number(data, "SliderAngleY"),
                                              Number(data, "SliderAngleZ"));
}

void CarromSocketManager::SetStrikeAngleOff(const json& data) {
  if (PassesFilter(data)) match->OpponentAngelOff();
}

void CarromSocketManager::SetStrikeForce(const json& data) {
  if (!PassesFilter(data)) return;
  match->OpponentForce(Number(data, "ForceAngleX"), Number(data, "ForceAngleY"),
                                              Number(data, "ForceAngleZ"));
}

void CarromSocketManager::PucksTrigger(const json& data) {
  if (!PassesFilter(data)) return;
  match->Trigger(Vectors(data, "BallData"), Vectors(data, "StrikerData"),
                                        Number(data, "Timestamp"));
}

void CarromSocketManager::CarromGoal(const json& data) {
  if (!PassesFilter(data)) return;
  match->Log("Opponent goaled");
  const bool integral = data.contains("pottedPuck") && data["pottedPuck"].is_number_integer();
  // A missing or non-integer pottedPuck is still reported, as -1.
  match->SocketGoaledColor(integral ? data["pottedPuck"].get<int>() : -1);
}

void CarromSocketManager::CarromDigest(const json& data) {
  if (!PassesFilter(data)) return;
  const bool integral = data.contains("Shot") && data["Shot"].is_number_integer();
  const std::string digest = TextOf(data, "Digest");
  const std::string colors = TextOf(data, "Colors");
  const std::vector<Vec3> positions = Vectors(data, "Positions");
  // Equal lengths keep positions[k] in range in the loop below. Two empty lists also pass and give
  // a board without pieces.
  if (!integral || digest.empty() || colors.size() != positions.size()) return;
  // The sender's frame: seat 2's board is seat 1's turned by 180 degrees.
  const float turn = data.value("PlayerNo", 0) == 2 ? -1.0f : 1.0f;
  BoardSnapshot board;
  for (std::size_t k = 0; k < colors.size(); ++k) {
    const char c = colors[k];
    // One unknown letter drops the whole message. The match is called only at the end, so it never
    // receives a half-read board.
    if (c != 'W' && c != 'B' && c != 'R') return;
    board.pieces.push_back({c == 'W' ? Color::WHITE : c == 'R' ? Color::RED : Color::BLACK,
                            {turn * positions[k].x, turn * positions[k].y}});
  }
  // Calls fill only for an array of exactly two entries, so a[0] and a[1] exist; otherwise the
  // snapshot keeps the values it was built with.
  auto pair = [&](const char* key, auto fill) {
    if (data.contains(key) && data[key].is_array() && data[key].size() == 2) fill(data[key]);
  };
  pair("Scores", [&](const json& a) {
    for (int i = 0; i < 2; ++i) board.scores[i] = a[i].is_number_integer() ? a[i].get<std::int32_t>() : 0;
  });
  pair("RedPending", [&](const json& a) {
    for (int i = 0; i < 2; ++i) board.redPending[i] = a[i].is_boolean() && a[i].get<bool>();
  });
  board.redCovered = data.contains("RedCovered") && data["RedCovered"].is_boolean() && data["RedCovered"].get<bool>();
  match->ReceiveDigest(data["Shot"].get<int>(), digest, std::move(board));
}

void CarromSocketManager::CarromTimeOver(const json& data) {
  // Shot has no fallback value: a time-over that does not name its shot as an integer is dropped.
  if (!PassesFilter(data) || !data.contains("Shot") || !data["Shot"].is_number_integer()) return;
  match->OpponentClockOver(data["Shot"].get<int>());
}

void CarromSocketManager::CarromPause(const json& data) {
  if (PassesFilter(data)) match->OpponentPause();
}

void CarromSocketManager::CarromResume(const json& data) {
  if (PassesFilter(data)) match->OpponentResume();
}

// Finds the handler in two steps: the event name selects a route in kReceived, and the route's
// handler name selects the member function in kByHandler. The result says whether a handler was
// called, not whether the message was accepted, so one stopped by PassesFilter still gives true.
bool CarromSocketManager::Handle(const std::string& ev, const json& data) {
  using Handler = void (CarromSocketManager::*)(const json&);
  // By the handler names the message table gives, so each "ev" name is spelled once.
  static const std::pair<std::string_view, Handler> kByHandler[] = {
      {"SetNextPlayer", &CarromSocketManager::SetNextPlayer},
      {"SetStrikeMove", &CarromSocketManager::SetStrikeMove},
      {"SetStrikeAngle", &CarromSocketManager::SetStrikeAngle},
      {"SetStrikeAngleOff", &CarromSocketManager::SetStrikeAngleOff},
      {"SetStrikeForce", &CarromSocketManager::SetStrikeForce},
      {"PucksTrigger", &CarromSocketManager::PucksTrigger},
      {"CarromGoal", &CarromSocketManager::CarromGoal},
      {"CarromPause", &CarromSocketManager::CarromPause},
      {"CarromResume", &CarromSocketManager::CarromResume},
      {"CarromDigest", &CarromSocketManager::CarromDigest},
      {"CarromTimeOver", &CarromSocketManager::CarromTimeOver},
  };
  // Compares only the number of entries. A new route needs a row above with exactly the same
  // handler name, since names are matched at run time and an unmatched one ends in false.
  static_assert(std::size(kByHandler) == contract::carrom::kReceived.size());
  for (const contract::MessageRoute& route : contract::carrom::kReceived) {
    if (route.ev != ev) continue;
    for (const auto& [name, handler] : kByHandler)
      if (name == route.handler) {
        (this->*handler)(data);
        return true;
      }
  }
  return false;
}

}  // namespace carrom
