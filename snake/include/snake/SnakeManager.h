// The snakes-and-ladders match ("Snake"): turns, the die, token moves, the per-turn ring with
// three lives per player, the match clock, the computer opponent and the room messages.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/runtime/Behaviour.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "snake/SnakeBoard.h"
#include "snake/SnakePasa.h"
#include "snake/SnakeRules.h"

namespace snake {

class SnakeManager;

// Who is sending: read at the moment of sending.
struct SnakeSender {
  std::string playerId;  // as the player record holds it
  std::string tournamentId;
  std::string roomId;
};

// Why the match ended.
enum class SnakeEnd { None, ReachedHundred, Clock, LivesLost, OpponentLivesLost, OpponentLeft };

struct SnakeResult {
  SnakeOutcome outcome = SnakeOutcome::Tie;
  SnakeEnd reason = SnakeEnd::None;
  int localCell = 0, opponentCell = 0;
};

// One settled turn, as both phones of the room see it: the same sequence on each.
struct SnakeTurn {
  int move = 0;       // settled turns of the match so far, this one included
  int by = 0;         // the seat whose turn it was
  int roll = 0;       // the face it rolled; 0 when the turn ran out before a roll
  int cells[2]{};     // seat 1's and seat 2's cells after the move and any ladder or snake
  int lives[2]{};     // lives left to seat 1 and seat 2
};

struct SnakeConfig {
  const SnakeBoardLayout* board = &DefaultSnakeBoard();
  int playerNo = 1;               // this phone's seat: 1 plays yellow, 2 red
  bool twoPlayer = true;          // a two-seat room (lives only count there)
  bool opponentIsComputer = false;
  int botType = static_cast<int>(BotType::Hard);
  float playTimeMinutes = 5.0f;   // TestSocketIO.playTime
  float timerSpeed = 15.0f;       // seconds a full turn ring lasts
  bool forceFace = false;         // DataManager.isAvaliable: every local roll gives forcedFace
  int forcedFace = 6;             // DataManager.currentPNo
  RandomRange random;             // empty: a generator seeded from the device
  // Seams to the parts other folders own; each may be left empty.
  std::function<void(const std::string& ev, const nlohmann::ordered_json& data)> relay;
  std::function<SnakeSender()> sender;
  std::function<void(const std::string& name)> playSound;  // SoundManager effects by name
  std::function<void(const std::string& line)> log;
  std::function<void()> stopLobbyMusic;
  // Pictures by asset name ("dice/face_3"); empty: the die pictures keep theirs.
  std::function<engine::SpriteRef(const std::string& name)> picture;
  // Once per match, when its result is decided; the panel shows it.
  std::function<void(const SnakeResult&)> showResult;
  // Each time a turn is over (moved, unusable, timed out, or the winning move).
  std::function<void(const SnakeTurn&)> turnSettled;
  // At the end of Start, when the manager takes room messages (those that came early wait for it).
  std::function<void(SnakeManager&)> started;
  engine::ui::Color playerColor1{1.0f, 0.82f, 0.1f, 1.0f};  // seat 1
  engine::ui::Color playerColor2{0.9f, 0.15f, 0.15f, 1.0f};  // seat 2
  engine::ui::Color lifeOnColor = engine::ui::kWhite;
  engine::ui::Color lifeOffColor{0.3f, 0.3f, 0.3f, 0.6f};
};

// Lives on the screen's root "Snake" and binds the elements it finds below it by name (each is
// optional, so the rules run with no screen at all). Main thread only.
class SnakeManager : public engine::Behaviour {
 public:
  static inline SnakeManager* Instance = nullptr;

  explicit SnakeManager(SnakeConfig config);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // --- The local player's input ---
  // Taps the die: rolls when it is our turn and the die is free, else the not-your-turn notice.
  void PasaButtonClick();
  // Taps board cell n: moves our token when a roll waits and n is its cell.
  void PathButtonClick(int n);

  // --- Turns ---
  void GenerateDiceNumber();
  void PlayerChangeTurn();
  void ReconnectPasaChange();
  void Change_Turn_Bot(bool toPlayer, bool toComputer);
  void RestartTimer();
  void LifeDecrease();
  void SnakeBotSend(bool isStart);
  void GenerateTurnObj();
  // Shows the result once: later calls do nothing.
  void WinUserShow(SnakeEnd reason);

  // --- The receiving side: what the other phone's messages drive ---
  // Dispatches a room message by name; false for a name that is not a snakes message. A message
  // counts only from the other player of our tournament and room, for the seat and moment it
  // names (see the source for the rules); anything else is ignored.
  bool Handle(const std::string& ev, const nlohmann::json& data);
  // The other player left the room: a walk-over, unless the match is already decided.
  void OtherPlayerLeft();
  // Entry points the messages drive.
  void AutoDice(int face, int seat, int nextSeat);
  void AutoMove(int seat, int token, int steps);
  void TimerStop();
  void TimerSliderColorChange();

  // --- State (names as the screen's other objects read them) ---
  bool isDiceClick = false;  // DataManager.isDiceClick
  bool isTimeAuto = false;   // DataManager.isTimeAuto
  int isClickAvaliableDice = 0;
  bool isPathClickAvaliable = false;
  bool isClickDice = false;
  bool isPathClick = false;
  int pasaCurrentNo = 1;
  SixLimit sixes;
  ComputerRollState computer;
  float secondsCount = 0;
  bool flag = false;
  bool isTimeEnter = false;
  bool isLifeEnter = false;
  int cntPlayer1 = 0, cntPlayer2 = 0;
  bool isOtherPlayLeft = false, isTimeFinish = false;
  float fill1 = 1, fill2 = 1;  // the two turn rings
  SnakePasa yellowPasa, redPasa;

  // No side effects.
  bool LocalTurn() const { return localTurn_; }
  bool MoveRunning() const { return moving_ != nullptr; }
  bool Started() const { return started_; }
  bool ResultShown() const { return result_.reason != SnakeEnd::None; }
  const SnakeResult& Result() const { return result_; }
  SnakePasa& LocalPasa() { return config_.playerNo == 2 ? redPasa : yellowPasa; }
  SnakePasa& OpponentPasa() { return config_.playerNo == 2 ? yellowPasa : redPasa; }
  const SnakeConfig& Config() const { return config_; }
  int OpponentSeat() const { return config_.playerNo == 2 ? 1 : 2; }
  // The board space position a token shows at now (its cell, side by side when both share it).
  engine::Vec2 PlacedAt(const SnakePasa& pasa) const;

 private:
  bool HumanOpponent() const { return config_.twoPlayer && !config_.opponentIsComputer; }
  int Random(int lo, int hi);
  void Play(const std::string& sound);
  void Log(const std::string& line);
  void Send(const char* ev, nlohmann::ordered_json fields);
  bool FromOpponent(const nlohmann::json& data) const;
  void OnDice(const nlohmann::json& data);
  void OnMove(const nlohmann::json& data);
  void OnTurnChange(const nlohmann::json& data);
  void OnTimeOver(const nlohmann::json& data);
  void OpponentTurnEnded();
  // The match clock's end (see the source for how both phones end on one turn).
  void StopClock();
  void ClockRanOut();
  void EndTurnOnClock();
  void EndOnClock();
  // A turn of `seat` is over: the settled cells move on and the turn is told.
  void TurnSettled(int seat, int roll);

  // The move of a token cell by cell, then any ladder or snake.
  void IncrementPasa(SnakePasa& pasa, int steps, bool isSocket, bool isBot);
  void Check_Move_Increment_Next(SnakePasa& pasa, int steps, bool isSocket);
  bool CheckUp(SnakePasa& pasa, bool isSocket);
  bool CheckDown(SnakePasa& pasa, bool isSocket);
  void CompleteMove(bool isSocket);
  void CheckSamePos();
  void PassTurn();
  void StartPulse(SnakePasa& pasa);
  void TickSound();
  void CheckTickSound();

  void BindElements();
  void ShowFace(int face);
  void SetRingColours(engine::ui::Color colour);
  void ShowTurnMarkers(bool first);
  void MarkLife(bool local, int index);
  void SetRingFills();

  SnakeConfig config_;
  SnakeResult result_;
  bool localTurn_ = false;
  bool started_ = false;
  bool rollShown_ = false;  // the face of our roll shows and can be moved
  SnakePasa* moving_ = nullptr;
  bool movingIsSocket_ = false;
  // What the opponent did in its turn so far, as its messages tell it.
  bool opponentRolled_ = false, opponentMoved_ = false;
  int opponentFace_ = 0;
  int turnFace_ = 0;  // our (or the computer's) face this turn
  int settledTurns_ = 0;
  bool turnChangeWaiting_ = false;  // our turn came while the opponent's move still runs
  bool opponentClockOver_ = false;  // the other phone ended the match on its clock
  int opponentMoves_ = 0;           // on that many settled turns
  float clockEndWait_ = 0;          // our clock ran out: seconds left to wait for the other phone

  // Elements found by name (null when the screen lacks them).
  engine::ui::Text* timerTxt_ = nullptr;
  engine::ui::Image* timerFillImg1_ = nullptr;
  engine::ui::Image* timerFillImg2_ = nullptr;
  std::vector<engine::ui::Image*> box1Lifes_, box2Lifes_;
  engine::GameObject* token1_ = nullptr;
  engine::GameObject* token2_ = nullptr;
  engine::ui::Image* pasaImg1_ = nullptr;
  engine::ui::Image* pasaImg2_ = nullptr;
  engine::ui::Text* faceTxt_ = nullptr;
  engine::GameObject* turnObj_ = nullptr;
};

}  // namespace snake
