// The carrom match messages this phone sends, and the match result fields the result screen reads.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>


namespace carrom {

// Who is sending: read at the moment of sending, so a left room (empty id) goes along as it is.
struct CarromSender {
  std::string playerId;      // untrimmed
  std::string tournamentId;
  int playerNo = 0;
  std::string roomId;
};

struct Vec3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

class OfflineGameManager;
struct BoardSnapshot;

class CarromSocketManager {
 public:
  static CarromSocketManager* Instance;
  // relay: hands a message name and its object to the room relay (the real-time channel's Senddata).
  using Relay = std::function<void(const std::string& ev, const nlohmann::ordered_json& data)>;
  using SenderSource = std::function<CarromSender()>;

  // roomInstance: this manager is the one the room client's carrom messages reach (Instance).
  // A board the service plays for a computer seat has its own feed and must never take it: it
  // may share a process, and its threads, with a phone's screen.
  CarromSocketManager(Relay relay, SenderSource sender, bool roomInstance = true);
  ~CarromSocketManager();
  CarromSocketManager(const CarromSocketManager&) = delete;
  CarromSocketManager& operator=(const CarromSocketManager&) = delete;

  bool isOpenWin = false;
  bool isOtherPlayLeft = false;
  std::int32_t playerScoreCnt1 = 0;
  std::int32_t playerScoreCnt2 = 0;
  std::vector<float> posList;
  std::vector<float> posListOrg;

  int GetCurrentPlayerNo() const;

  void SendCarromTurn();
  void SendCarromStrikeMove(float sliderPos);
  void SendCarromStrikeAngel(float x, float y, float z);
  void SendCarromStrikeAngelOff();
  void SendCarromStrikeForce(float x, float y, float z);
  void TriggerPucks(float timestamp, const std::vector<Vec3>& ballData, const std::vector<Vec3>& strikerData);
  void SendPauseDataCarrom();
  void SendResumeDataCarrom();
  // The settled board after shot number `shot` (board in seat 1's frame; it goes out in ours).
  void SendCarromDigest(int shot, const std::string& digest, const BoardSnapshot& board);
  void SendCarromTimeOver(int shot);

  // Receiving: the real-time channel hands each carrom message's "data" object to its handler.
  // A message passes only on the carrom screen, from another player id and seat, for our
  // tournament and room; "CarromTurn" also only while it is not our turn.
  bool PassesFilter(const nlohmann::json& data) const;
  void SetNextPlayer(const nlohmann::json& data);
  void SetStrikeMove(const nlohmann::json& data);
  void SetStrikeAngle(const nlohmann::json& data);
  void SetStrikeAngleOff(const nlohmann::json& data);
  void SetStrikeForce(const nlohmann::json& data);
  void PucksTrigger(const nlohmann::json& data);
  void CarromGoal(const nlohmann::json& data);
  void CarromPause(const nlohmann::json& data);
  void CarromResume(const nlohmann::json& data);
  void CarromDigest(const nlohmann::json& data);
  void CarromTimeOver(const nlohmann::json& data);
  // Dispatches by message name; false for a name that is not a carrom message.
  bool Handle(const std::string& ev, const nlohmann::json& data);
  // The match controller of the carrom screen while it shows (it binds and unbinds itself).
  OfflineGameManager* match = nullptr;

 private:
  void Send(const std::string& ev, nlohmann::ordered_json fields);

  Relay relay_;
  SenderSource sender_;
};

// The carrom screen's result for the match result panel: the two scores and the walk-over of the
// socket manager's match, taken once per match. Each socket manager registers it when made.
void RegisterCarromResult();

}  // namespace carrom
