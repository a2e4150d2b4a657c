// Building the carrom messages: common fields first, the message's own, then "RoomId".
#include "carrom/CarromSocketManager.h"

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

CarromSocketManager::CarromSocketManager(Relay relay, SenderSource sender)
    : relay_(std::move(relay)), sender_(std::move(sender)) {}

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

}  // namespace carrom
