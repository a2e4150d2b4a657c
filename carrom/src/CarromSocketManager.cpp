// Building the carrom messages: common fields first, the message's own, then "RoomId".
#include "carrom/CarromSocketManager.h"

#include "carrom/OfflineGameManager.h"
#include "contract/NumberText.h"

namespace carrom {
namespace {

using nlohmann::ordered_json;

// Floats go out in their shortest decimal form (0.1, not 0.100000001).
double Wire(float v) { return contract::ParseNumber(contract::FloatText(v)).value_or(0.0); }

ordered_json VecJson(const Vec3& v) {
  ordered_json j;
  j["x"] = Wire(v.x);
  j["y"] = Wire(v.y);
  j["z"] = Wire(v.z);
  return j;
}

}  // namespace

CarromSocketManager* CarromSocketManager::Instance = nullptr;

CarromSocketManager::CarromSocketManager(Relay relay, SenderSource sender)
    : relay_(std::move(relay)), sender_(std::move(sender)) {
  if (!Instance) Instance = this;
}

CarromSocketManager::~CarromSocketManager() {
  if (Instance == this) Instance = nullptr;
}

int CarromSocketManager::GetCurrentPlayerNo() const { return sender_ ? sender_().playerNo : 0; }

void CarromSocketManager::Send(const std::string& ev, ordered_json fields) {
  if (!relay_ || !sender_) return;
  const CarromSender who = sender_();
  ordered_json data;
  data["PlayerID"] = who.playerId;
  data["TournamentID"] = who.tournamentId;
  data["PlayerNo"] = who.playerNo;
  if (fields.is_object()) {
    for (auto& [key, value] : fields.items()) data[key] = std::move(value);
  }
  data["RoomId"] = who.roomId;
  relay_(ev, data);
}

void CarromSocketManager::SendCarromTurn() { Send("CarromTurn", ordered_json::object()); }

void CarromSocketManager::SendCarromStrikeMove(float sliderPos) {
  ordered_json f;
  f["SliderPos"] = Wire(sliderPos);
  Send("CarromStrikeMove", std::move(f));
}

void CarromSocketManager::SendCarromStrikeAngel(float x, float y, float z) {
  ordered_json f;
  f["SliderAngleX"] = Wire(x);
  f["SliderAngleY"] = Wire(y);
  f["SliderAngleZ"] = Wire(z);
  Send("CarromStrikeAngel", std::move(f));
}

void CarromSocketManager::SendCarromStrikeAngelOff() { Send("CarromStrikeAngelOff", ordered_json::object()); }

void CarromSocketManager::SendCarromStrikeForce(float x, float y, float z) {
  ordered_json f;
  f["ForceAngleX"] = Wire(x);
  f["ForceAngleY"] = Wire(y);
  f["ForceAngleZ"] = Wire(z);
  Send("CarromStrikeForce", std::move(f));
}

void CarromSocketManager::TriggerPucks(float timestamp, const std::vector<Vec3>& ballData,
                                       const std::vector<Vec3>& strikerData) {
  ordered_json f;
  f["Timestamp"] = Wire(timestamp);
  f["BallData"] = ordered_json::array();
  for (const Vec3& v : ballData) f["BallData"].push_back(VecJson(v));
  f["StrikerData"] = ordered_json::array();
  for (const Vec3& v : strikerData) f["StrikerData"].push_back(VecJson(v));
  Send("TriggerPucks", std::move(f));
}

void CarromSocketManager::SendPauseDataCarrom() { Send("CarromPause", ordered_json::object()); }
void CarromSocketManager::SendResumeDataCarrom() { Send("CarromResume", ordered_json::object()); }

namespace {

using nlohmann::json;

float Number(const json& o, const char* key) {
  return o.is_object() && o.contains(key) && o[key].is_number() ? o[key].get<float>() : 0.0f;
}

std::string TextOf(const json& o, const char* key) {
  return o.is_object() && o.contains(key) && o[key].is_string() ? o[key].get<std::string>() : std::string();
}

std::vector<Vec3> Vectors(const json& o, const char* key) {
  std::vector<Vec3> out;
  if (!o.is_object() || !o.contains(key) || !o[key].is_array()) return out;
  for (const json& v : o[key]) out.push_back({Number(v, "x"), Number(v, "y"), Number(v, "z")});
  return out;
}

}  // namespace

bool CarromSocketManager::PassesFilter(const json& data) const {
  if (!match || !sender_ || !data.is_object()) return false;
  const CarromSender me = sender_();
  const int playerNo = data.contains("PlayerNo") && data["PlayerNo"].is_number_integer() ? data["PlayerNo"].get<int>() : 0;
  return TextOf(data, "PlayerID") != me.playerId && TextOf(data, "TournamentID") == me.tournamentId &&
         TextOf(data, "RoomId") == me.roomId && playerNo != me.playerNo;
}

void CarromSocketManager::SetNextPlayer(const json& data) {
  if (PassesFilter(data) && !match->isServer) match->ReceiveTurn();
}

void CarromSocketManager::SetStrikeMove(const json& data) {
  if (PassesFilter(data)) match->StrikeMoveSocket(Number(data, "SliderPos"));
}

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
  match->SocketGoaledColor(integral ? data["pottedPuck"].get<int>() : -1);
}

void CarromSocketManager::CarromPause(const json& data) {
  if (PassesFilter(data)) match->OpponentPause();
}

void CarromSocketManager::CarromResume(const json& data) {
  if (PassesFilter(data)) match->OpponentResume();
}

bool CarromSocketManager::Handle(const std::string& ev, const json& data) {
  using Handler = void (CarromSocketManager::*)(const json&);
  static const std::pair<const char*, Handler> kTable[] = {
      {"CarromTurn", &CarromSocketManager::SetNextPlayer},
      {"CarromStrikeMove", &CarromSocketManager::SetStrikeMove},
      {"CarromStrikeAngel", &CarromSocketManager::SetStrikeAngle},
      {"CarromStrikeAngelOff", &CarromSocketManager::SetStrikeAngleOff},
      {"CarromStrikeForce", &CarromSocketManager::SetStrikeForce},
      {"TriggerPucks", &CarromSocketManager::PucksTrigger},
      {"GoalPucks", &CarromSocketManager::CarromGoal},
      {"CarromPause", &CarromSocketManager::CarromPause},
      {"CarromResume", &CarromSocketManager::CarromResume},
  };
  for (const auto& [name, handler] : kTable) {
    if (ev == name) {
      (this->*handler)(data);
      return true;
    }
  }
  return false;
}

}  // namespace carrom
