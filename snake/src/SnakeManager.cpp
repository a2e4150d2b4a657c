// The snakes-and-ladders match controller.
#include "snake/SnakeManager.h"

#include <random>
#include <utility>

#include "contract/SnakeMessages.h"
#include "core/ClockText.h"
#include "engine/runtime/App.h"
#include "engine/ui/Tween.h"

namespace snake {

namespace msg = contract::snake;
using json = nlohmann::json;
using ordered_json = nlohmann::ordered_json;

namespace {

constexpr double kRollReveal = 1.25;  // die animation before the face shows
constexpr double kStepTime = 0.3;
constexpr double kLadderTime = 0.3;
constexpr double kSnakeTime = 1.0;
// After our clock ran out in the other player's turn, how long past one turn ring we wait for
// that phone to end its turn before judging alone (it went quiet without leaving the room).
constexpr float kClockEndWait = 10.0f;

std::string SnakeTextOf(const json& data, const char* key) {
  auto it = data.find(key);
  if (it == data.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number()) return it->dump();
  return {};
}

// A whole number member; `fallback` when absent, of another type or not whole.
int SnakeIntOf(const json& data, const char* key, int fallback = -1) {
  auto it = data.find(key);
  if (it == data.end() || !it->is_number()) return fallback;
  const double v = it->get<double>();
  if (v != static_cast<double>(static_cast<int>(v))) return fallback;
  return static_cast<int>(v);
}

std::string ClockTextOf(float seconds) {
  const core::ClockParts c = core::SplitClock(seconds);
  return core::TwoDigits(c.minutes) + ":" + core::TwoDigits(c.seconds);
}

}  // namespace

SnakeManager::SnakeManager(SnakeConfig config) : config_(std::move(config)) {
  yellowPasa.seat = 1;
  redPasa.seat = 2;
  if (!config_.random) {
    auto engine = std::make_shared<std::mt19937>(std::random_device{}());
    config_.random = [engine](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(*engine); };
  }
  if (config_.board == nullptr) config_.board = &DefaultSnakeBoard();
  secondsCount = config_.playTimeMinutes * 60.0f;
}

void SnakeManager::Awake() {
  if (Instance == nullptr) Instance = this;
}

void SnakeManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

int SnakeManager::Random(int lo, int hi) { return config_.random(lo, hi); }

void SnakeManager::Play(const std::string& sound) {
  if (config_.playSound) config_.playSound(sound);
}

void SnakeManager::Log(const std::string& line) {
  if (config_.log) config_.log(line);
}

void SnakeManager::Start() {
  BindElements();
  ShowFace(Random(1, 6));
  if (config_.stopLobbyMusic) config_.stopLobbyMusic();
  const bool first = config_.playerNo == 1;
  if (!first && config_.opponentIsComputer) SnakeBotSend(true);
  isDiceClick = first;
  localTurn_ = first;
  if (timerFillImg1_) timerFillImg1_->tint = first ? config_.playerColor1 : config_.playerColor2;
  if (timerFillImg2_) timerFillImg2_->tint = first ? config_.playerColor2 : config_.playerColor1;
  ShowTurnMarkers(first);
  computer.winBotCnt6 = Random(1, 3);
  CheckSamePos();
  started_ = true;
  if (config_.started) config_.started(*this);
}

// --- Every frame: the match clock and the turn ring ---

void SnakeManager::Update() {
  if (ResultShown()) return;  // a decided match keeps its clock and takes no more lives
  const float dt = static_cast<float>(time().deltaTime);
  if (!flag) {
    secondsCount -= dt;
    const std::string text = ClockTextOf(secondsCount);
    if (timerTxt_) timerTxt_->text = text;
    if (text == "00:00") {
      ClockRanOut();
      if (ResultShown()) return;
    }
  } else if (!MoveRunning() && !localTurn_ && HumanOpponent()) {
    clockEndWait_ -= dt;
    if (clockEndWait_ <= 0) {
      Log("[Snake] the other phone never ended its turn after the clock");
      EndTurnOnClock();
      return;
    }
  }
  fill1 -= dt / config_.timerSpeed;
  fill2 -= dt / config_.timerSpeed;
  if (fill1 < 0) fill1 = 0;
  if (fill2 < 0) fill2 = 0;
  SetRingFills();
  // A move under way is never timed out: the turn ends with it.
  if (MoveRunning()) return;
  if (fill1 > 0 || isTimeAuto) {
    if (fill1 < 0.5f && !isTimeEnter && !isTimeAuto) {
      isTimeEnter = true;
      isLifeEnter = false;
      if (localTurn_) TickSound();
    }
  } else if (isTimeEnter) {
    LifeDecrease();
  }
}

void SnakeManager::TickSound() {
  Play("TickTimerSound");
  Invoke("CheckTickSound", 1.0, [this] { CheckTickSound(); });
}

void SnakeManager::CheckTickSound() {
  if (!localTurn_ || fill1 <= 0 || !isTimeEnter || ResultShown()) return;
  TickSound();
}

// --- The local roll and tap ---

void SnakeManager::PasaButtonClick() {
  if (ResultShown()) return;
  if (!isDiceClick || isClickAvaliableDice != 0 || !localTurn_) {
    GenerateTurnObj();
    return;
  }
  isClickDice = true;
  Play("RollDice_Start_Sound");
  int face = config_.forceFace ? config_.forcedFace : Random(1, 6);
  face = sixes.Apply(face, config_.random);
  pasaCurrentNo = face;
  turnFace_ = face;
  isPathClick = true;
  isClickAvaliableDice = 1;
  if (!config_.opponentIsComputer) {
    const SnakeSender me = config_.sender ? config_.sender() : SnakeSender{};
    ordered_json f;
    f[msg::kDiceNo] = face;
    f[msg::kPlayerNo] = config_.playerNo;
    f[msg::kDiceManageCnt] = 0;
    Send(msg::kSnakeDiceData, std::move(f));
  }
  Invoke("GenerateDiceNumber", kRollReveal, [this] { GenerateDiceNumber(); });
}

void SnakeManager::GenerateDiceNumber() {
  Play("RollDice_Stop_Sound");
  ShowFace(pasaCurrentNo);
  // The turn may have timed out while the die rolled: the roll then belongs to no one.
  if (!localTurn_ || !isClickDice || ResultShown()) return;
  SnakePasa& mine = LocalPasa();
  if (IsUsableRoll(mine.pasaCurrentNo, pasaCurrentNo)) {
    rollShown_ = true;
    StartPulse(mine);
    return;
  }
  isClickDice = false;
  isPathClick = false;
  rollShown_ = false;
  isClickAvaliableDice = 0;
  if (config_.opponentIsComputer) {
    Change_Turn_Bot(false, true);
  } else {
    PlayerChangeTurn();
  }
}

void SnakeManager::PathButtonClick(int n) {
  // Only a face shown and found usable can be moved: a tap during the roll would run an unusable
  // number (96 and a 4 walking onto 100).
  if (ResultShown() || !isDiceClick || !localTurn_ || !isPathClick || !isClickDice || isPathClickAvaliable || !rollShown_)
    return;
  if (config_.playerNo != 1 && config_.playerNo != 2) return;
  SnakePasa& mine = LocalPasa();
  if (n != mine.pasaCurrentNo) return;
  if (config_.opponentIsComputer) isPathClickAvaliable = true;
  isClickDice = false;
  rollShown_ = false;
  isDiceClick = false;  // the move about to run is ours
  mine.isStopZoom = true;
  const int face = pasaCurrentNo;
  IncrementPasa(mine, face, false, false);
  ordered_json f;
  f[msg::kPlayerNo] = config_.playerNo;
  f[msg::kTokenNo] = config_.playerNo;
  f[msg::kTokenMove] = face;
  Send(msg::kSnakeData, std::move(f));
}

void SnakeManager::GenerateTurnObj() {
  if (turnObj_ == nullptr) return;
  turnObj_->SetActive(true);
  Invoke("HideTurnObj", 1.5, [this] {
    if (turnObj_) turnObj_->SetActive(false);
  });
}

void SnakeManager::Send(const char* ev, ordered_json fields) {
  if (!config_.relay) return;
  const SnakeSender me = config_.sender ? config_.sender() : SnakeSender{};
  ordered_json data;
  data[msg::kPlayerID] = me.playerId;
  data[msg::kTournamentID] = me.tournamentId;
  for (auto& [key, value] : fields.items()) data[key] = value;
  data[msg::kRoomId] = me.roomId;
  config_.relay(ev, data);
}

// --- The move ---

void SnakeManager::IncrementPasa(SnakePasa& pasa, int steps, bool isSocket, bool isBot) {
  (void)isBot;
  moving_ = &pasa;
  movingIsSocket_ = isSocket;
  pasa.pasaCurrentNo += 1;
  Play("TokenMoveSound");
  pasa.counter += 1;
  if (pasa.pasaObj != nullptr) {
    auto& tw = engine::ui::Tweens(app());
    engine::GameObject* obj = pasa.pasaObj;
    tw.Scale(obj, {1.15f, 1.15f}, 0.16)->OnComplete([obj, &tw] { tw.Scale(obj, {1.0f, 1.0f}, 0.1); });
    tw.LocalMove(obj, config_.board->allObj[static_cast<std::size_t>(pasa.pasaCurrentNo)], kStepTime);
  }
  Invoke("IncrementPasa", kStepTime, [this, &pasa, steps, isSocket] { Check_Move_Increment_Next(pasa, steps, isSocket); });
}

void SnakeManager::Check_Move_Increment_Next(SnakePasa& pasa, int steps, bool isSocket) {
  if (pasa.counter != steps) {
    CheckSamePos();
    if (pasa.pasaCurrentNo >= kLastCell) {
      pasa.counter = 0;
      moving_ = nullptr;
      TurnSettled(pasa.seat, steps);
      WinUserShow(SnakeEnd::ReachedHundred);
      return;
    }
    IncrementPasa(pasa, steps, isSocket, false);
    return;
  }
  pasa.counter = 0;
  if (CheckUp(pasa, isSocket)) return;
  if (CheckDown(pasa, isSocket)) return;
  CheckSamePos();
  CompleteMove(isSocket);
}

bool SnakeManager::CheckUp(SnakePasa& pasa, bool isSocket) {
  const SnakeBoard* up = LadderAt(*config_.board, pasa.pasaCurrentNo);
  if (up == nullptr) return false;
  pasa.pasaCurrentNo = up->lastNo;
  if (pasa.pasaObj != nullptr) {
    auto& tw = engine::ui::Tweens(app());
    engine::GameObject* obj = pasa.pasaObj;
    tw.Scale(obj, {1.15f, 1.15f}, 0.16)->OnComplete([obj, &tw] { tw.Scale(obj, {1.0f, 1.0f}, 0.1); });
    tw.LocalMove(obj, config_.board->allObj[static_cast<std::size_t>(pasa.pasaCurrentNo)], kLadderTime);
  }
  Invoke("CompleteUp", kLadderTime, [this, isSocket] {
    CheckSamePos();
    CompleteMove(isSocket);
  });
  return true;
}

bool SnakeManager::CheckDown(SnakePasa& pasa, bool isSocket) {
  const SnakeBoard* down = SnakeAt(*config_.board, pasa.pasaCurrentNo);
  if (down == nullptr) return false;
  pasa.pasaCurrentNo = down->lastNo;
  if (!isSocket) Play("TokenKillSound");
  if (pasa.pasaObj != nullptr)
    engine::ui::Tweens(app()).LocalMove(pasa.pasaObj, config_.board->allObj[static_cast<std::size_t>(pasa.pasaCurrentNo)],
                                        kSnakeTime);
  Invoke("CompleteDown", kSnakeTime, [this, isSocket] {
    CheckSamePos();
    CompleteMove(isSocket);
  });
  return true;
}

void SnakeManager::CompleteMove(bool isSocket) {
  moving_ = nullptr;
  if (ResultShown()) return;
  if (!isSocket) {
    if (flag) {
      // Ours (or the computer's), begun before the clock ran out: it counts, and the match ends
      // on it instead of passing the turn.
      TurnSettled(localTurn_ ? config_.playerNo : OpponentSeat(), turnFace_);
      EndOnClock();
      return;
    }
    PassTurn();
    return;
  }
  if (turnChangeWaiting_) {
    turnChangeWaiting_ = false;
    OpponentTurnEnded();
  } else if (opponentClockOver_) {
    EndTurnOnClock();
  }
}

void SnakeManager::PassTurn() {
  if (config_.opponentIsComputer) {
    if (isDiceClick) {
      Change_Turn_Bot(true, false);
    } else {
      Change_Turn_Bot(false, true);
    }
    return;
  }
  isClickAvaliableDice = 0;
  PlayerChangeTurn();
}

engine::Vec2 SnakeManager::PlacedAt(const SnakePasa& pasa) const {
  engine::Vec2 at = config_.board->allObj[static_cast<std::size_t>(pasa.pasaCurrentNo)];
  if (yellowPasa.pasaCurrentNo == redPasa.pasaCurrentNo) {
    const float apart = 0.1f * config_.board->cellSize;
    at.x += pasa.seat == 1 ? -apart : apart;
  }
  return at;
}

void SnakeManager::CheckSamePos() {
  for (SnakePasa* p : {&yellowPasa, &redPasa}) {
    if (p->pasaObj == nullptr || p->pasaCurrentNo < 0 || p->pasaCurrentNo > kLastCell) continue;
    engine::ui::Tweens(app()).LocalMove(p->pasaObj, PlacedAt(*p), 0.05);
  }
}

void SnakeManager::StartPulse(SnakePasa& pasa) {
  pasa.isStopZoom = false;
  if (pasa.pasaObj == nullptr) return;
  pasa.getStartScale = pasa.pasaObj->rect.scale.x;
  const float s = pasa.getStartScale;
  engine::GameObject* obj = pasa.pasaObj;
  auto& tw = engine::ui::Tweens(app());
  tw.Scale(obj, {s - 0.05f, s - 0.05f}, 0.25)->OnComplete([this, obj, &pasa, s, &tw] {
    tw.Scale(obj, {s + 0.05f, s + 0.05f}, 0.25)->OnComplete([this, obj, &pasa, s] {
      obj->rect.scale = {s, s};
      if (!pasa.isStopZoom) StartPulse(pasa);
    });
  });
}

// --- Turns ---

void SnakeManager::PlayerChangeTurn() {
  TurnSettled(config_.playerNo, turnFace_);
  isDiceClick = false;
  isTimeAuto = false;
  localTurn_ = false;
  isClickDice = false;
  isPathClick = false;
  rollShown_ = false;
  LocalPasa().isStopZoom = true;
  opponentRolled_ = opponentMoved_ = false;
  opponentFace_ = 0;
  ShowTurnMarkers(false);
  SetRingColours(config_.playerNo == 1 ? config_.playerColor2 : config_.playerColor1);
  Play("UserTurnSound");
  ordered_json f;
  f[msg::kPlayerNo] = config_.playerNo == 1 ? 2 : (config_.playerNo == 2 ? 1 : 0);
  Send(msg::kSnakeDiceChangeData, std::move(f));
  RestartTimer();
}

void SnakeManager::ReconnectPasaChange() {
  isDiceClick = true;
  isClickAvaliableDice = 0;
  isTimeAuto = false;
  localTurn_ = true;
  isClickDice = false;
  isPathClick = false;
  rollShown_ = false;
  isPathClickAvaliable = false;
  RestartTimer();
}

void SnakeManager::Change_Turn_Bot(bool toPlayer, bool toComputer) {
  if (toPlayer || toComputer) TurnSettled(toPlayer ? OpponentSeat() : config_.playerNo, turnFace_);
  if (toPlayer) {
    isDiceClick = true;
    isClickAvaliableDice = 0;
    isPathClickAvaliable = false;
    isClickDice = false;
    isPathClick = false;
    localTurn_ = true;
    ShowTurnMarkers(config_.playerNo == 1);
    SetRingColours(config_.playerNo == 2 ? config_.playerColor2 : config_.playerColor1);
    Play("UserTurnSound");
    RestartTimer();
    return;
  }
  if (!toComputer) return;
  localTurn_ = false;
  isClickDice = false;
  isPathClick = false;
  rollShown_ = false;
  LocalPasa().isStopZoom = true;
  ShowTurnMarkers(config_.playerNo != 1);
  SetRingColours(config_.playerNo == 2 ? config_.playerColor1 : config_.playerColor2);
  RestartTimer();
  SnakeBotSend(false);
}

void SnakeManager::RestartTimer() {
  isTimeEnter = false;
  fill1 = fill2 = 1;
  SetRingFills();
}

void SnakeManager::LifeDecrease() {
  if (!config_.twoPlayer || isLifeEnter) return;
  Play("TickTimerStop");
  isLifeEnter = true;
  if (localTurn_) {
    Play("TimeOutSound");
    if (cntPlayer1 == 3) {
      isTimeFinish = true;
      isOtherPlayLeft = false;
      WinUserShow(SnakeEnd::LivesLost);
    } else {
      MarkLife(true, cntPlayer1);
      cntPlayer1 += 1;
    }
    if (config_.opponentIsComputer) {
      Change_Turn_Bot(false, true);
    } else {
      PlayerChangeTurn();
    }
  } else {
    // Against a human the mover's own phone decides its time-out and says so by handing the
    // turn over without a move; waiting here keeps both phones on one count of lives.
    if (isTimeAuto || HumanOpponent()) return;
    if (cntPlayer2 == 3) {
      isOtherPlayLeft = true;
      WinUserShow(SnakeEnd::OpponentLivesLost);
    } else {
      MarkLife(false, cntPlayer2);
      cntPlayer2 += 1;
      TurnSettled(OpponentSeat(), turnFace_);
      ReconnectPasaChange();
    }
  }
  isLifeEnter = false;
}

void SnakeManager::SnakeBotSend(bool isStart) {
  if (!config_.opponentIsComputer || ResultShown()) return;
  SnakePasa& bot = OpponentPasa();
  const int number = ComputerRoll(config_.botType, isStart, bot.pasaCurrentNo, computer, config_.random);
  if (number <= 0) return;
  const double wait = Random(300, 500) / 1000.0;
  Invoke("SnakeBotSend", wait, [this, number] {
    isDiceClick = true;  // the coming move is the computer's
    Play("RollDice_Start_Sound");
    Invoke("SnakeBotReveal", kRollReveal, [this, number] {
      Play("RollDice_Stop_Sound");
      pasaCurrentNo = number;
      turnFace_ = number;
      ShowFace(number);
      Invoke("SnakeBotMove", kRollReveal, [this, number] {
        if (ResultShown()) return;
        SnakePasa& b = OpponentPasa();
        if (IsUsableRoll(b.pasaCurrentNo, number)) {
          IncrementPasa(b, number, false, true);
        } else {
          Change_Turn_Bot(true, false);
        }
      });
    });
  });
}

// --- The match clock's end ---
//
// Each phone runs its own clock, and the two never read 00:00 at the same moment: the turn under
// way decides where the match ends, so that both phones judge the same settled turns. A move
// begun before the clock ran out finishes and counts; a turn without a move does not. The phone
// whose player has the turn ends the match and says on which turn ("SnakeTimeOverData"); a phone
// whose clock runs out in the other player's turn waits for that turn's end: the hand-over (then
// it ends on the turn just settled and says so) or the other phone's word.

void SnakeManager::StopClock() {
  flag = true;
  if (timerTxt_) timerTxt_->text = "00:00";
}

void SnakeManager::ClockRanOut() {
  StopClock();
  clockEndWait_ = config_.timerSpeed + kClockEndWait;
  if (MoveRunning()) return;  // CompleteMove ends it
  if (localTurn_ || !HumanOpponent()) EndOnClock();
}

void SnakeManager::EndTurnOnClock() {
  // The other player's move of this turn went out before its clock ended, so it counts here too.
  if (!localTurn_ && opponentMoved_) {
    TurnSettled(OpponentSeat(), opponentFace_);
    opponentRolled_ = opponentMoved_ = false;
  }
  if (opponentClockOver_ && opponentMoves_ != settledTurns_)
    Log("[Snake] the clock ended on turn " + std::to_string(settledTurns_) + " here and " +
        std::to_string(opponentMoves_) + " on the other phone");
  EndOnClock();
}

void SnakeManager::EndOnClock() {
  if (ResultShown() || MoveRunning()) return;  // a move under way ends first and calls again
  StopClock();
  if (HumanOpponent() && !opponentClockOver_) {
    ordered_json f;
    f[msg::kPlayerNo] = config_.playerNo;
    f[msg::kMoves] = settledTurns_;
    Send(msg::kSnakeTimeOverData, std::move(f));
  }
  WinUserShow(SnakeEnd::Clock);
}

void SnakeManager::WinUserShow(SnakeEnd reason) {
  if (ResultShown()) return;
  Play("TickTimerStop");
  // No move runs when the clock ends a match (see EndOnClock): the cells are those of the turn
  // both phones end on.
  const int mine = LocalPasa().pasaCurrentNo;
  const int theirs = OpponentPasa().pasaCurrentNo;
  SnakeOutcome outcome = SnakeOutcome::Tie;
  switch (reason) {
    case SnakeEnd::ReachedHundred:
      outcome = mine >= kLastCell ? SnakeOutcome::Win : SnakeOutcome::Loss;
      break;
    case SnakeEnd::Clock:
      outcome = ClockOutcome(mine, theirs);
      break;
    case SnakeEnd::LivesLost:
      outcome = SnakeOutcome::Loss;
      break;
    case SnakeEnd::OpponentLivesLost:
    case SnakeEnd::OpponentLeft:
      outcome = SnakeOutcome::Win;
      break;
    case SnakeEnd::None:
      return;
  }
  result_ = {outcome, reason, mine, theirs};
  Log("[Snake] result " + std::to_string(static_cast<int>(outcome)) + " by " + std::to_string(static_cast<int>(reason)) +
      " cells " + std::to_string(mine) + " " + std::to_string(theirs));
  if (config_.showResult) config_.showResult(result_);
}

// --- The receiving side ---
//
// The phone whose player has the turn decides everything about it: its roll, its move, its
// time-out and the life it costs. The other phone replays what it is told:
//   "SnakeDiceData"        the roll (AutoDice);
//   "SnakeData"            the move (AutoMove, with the rings stopped: TimerStop);
//   "SnakeDiceChangeData"  the turn comes to us (TimerSliderColorChange). When it comes after
//                          no move and no unusable roll, the mover timed out and lost a life.
// A message counts only when it comes from the other player id of our tournament and room, names
// the other seat (for the turn change: ours as the next), and fits the moment: the other
// player's turn, one roll and one move per turn, a usable number for the other token. Echoes,
// repeats, late and lying messages therefore change nothing.

bool SnakeManager::Handle(const std::string& ev, const json& data) {
  if (ev == msg::kSnakeDiceData) {
    OnDice(data);
  } else if (ev == msg::kSnakeData) {
    OnMove(data);
  } else if (ev == msg::kSnakeDiceChangeData) {
    OnTurnChange(data);
  } else if (ev == msg::kSnakeTimeOverData) {
    OnTimeOver(data);
  } else {
    return false;
  }
  return true;
}

bool SnakeManager::FromOpponent(const json& data) const {
  if (!data.is_object() || !HumanOpponent() || ResultShown()) return false;
  const SnakeSender me = config_.sender ? config_.sender() : SnakeSender{};
  return SnakeTextOf(data, msg::kPlayerID) != me.playerId && SnakeTextOf(data, msg::kTournamentID) == me.tournamentId &&
         SnakeTextOf(data, msg::kRoomId) == me.roomId;
}

void SnakeManager::OnDice(const json& data) {
  if (!FromOpponent(data) || localTurn_ || opponentRolled_ || opponentMoved_) return;
  if (SnakeIntOf(data, msg::kPlayerNo) != OpponentSeat()) return;
  const int face = SnakeIntOf(data, msg::kDiceNo);
  if (face < 1 || face > 6) return;
  opponentRolled_ = true;
  opponentFace_ = face;
  AutoDice(face, OpponentSeat(), config_.playerNo);
}

void SnakeManager::OnMove(const json& data) {
  if (!FromOpponent(data) || localTurn_ || opponentMoved_) return;
  const int seat = SnakeIntOf(data, msg::kPlayerNo);
  const int token = SnakeIntOf(data, msg::kTokenNo);
  const int steps = SnakeIntOf(data, msg::kTokenMove);
  if (seat != OpponentSeat() || token != seat) return;
  if (opponentRolled_ && steps != opponentFace_) return;
  if (steps < 1 || steps > 6 || !IsUsableRoll(OpponentPasa().pasaCurrentNo, steps)) return;
  opponentMoved_ = true;
  TimerStop();
  AutoMove(seat, token, steps);
}

void SnakeManager::OnTurnChange(const json& data) {
  if (!FromOpponent(data) || localTurn_) return;
  if (SnakeIntOf(data, msg::kPlayerNo) != config_.playerNo) return;
  const bool timedOut = !opponentMoved_ && !(opponentRolled_ && !IsUsableRoll(OpponentPasa().pasaCurrentNo, opponentFace_));
  if (timedOut) {
    if (cntPlayer2 == 3) {
      isOtherPlayLeft = true;
      TurnSettled(OpponentSeat(), opponentFace_);
      WinUserShow(SnakeEnd::OpponentLivesLost);
      return;
    }
    MarkLife(false, cntPlayer2);
    cntPlayer2 += 1;
  }
  if (MoveRunning()) {
    turnChangeWaiting_ = true;
    return;
  }
  OpponentTurnEnded();
}

void SnakeManager::OnTimeOver(const json& data) {
  if (!FromOpponent(data) || opponentClockOver_) return;
  if (SnakeIntOf(data, msg::kPlayerNo) != OpponentSeat()) return;
  const int moves = SnakeIntOf(data, msg::kMoves);
  if (moves < 0) return;
  if (!flag && secondsCount > contract::kClockWordWindowSeconds) {
    Log("[Snake] the other phone's clock ran out with " + ClockTextOf(secondsCount) + " left here: not taken");
    return;
  }
  opponentClockOver_ = true;
  opponentMoves_ = moves;
  StopClock();
  if (MoveRunning()) return;  // the replay ends first, then the turn (CompleteMove)
  EndTurnOnClock();
}

void SnakeManager::OpponentTurnEnded() {
  TurnSettled(OpponentSeat(), opponentFace_);
  opponentRolled_ = opponentMoved_ = false;
  opponentFace_ = 0;
  if (flag) {
    // The turn comes to us after our clock ran out: the match ends on the turn just settled.
    EndOnClock();
    return;
  }
  TimerSliderColorChange();
  Play("UserTurnSound");
  isLifeEnter = false;
  ReconnectPasaChange();
}

void SnakeManager::TurnSettled(int seat, int roll) {
  turnFace_ = 0;
  ++settledTurns_;
  if (!config_.turnSettled) return;
  const bool seat1 = config_.playerNo != 2;
  SnakeTurn t;
  t.move = settledTurns_;
  t.by = seat;
  t.roll = roll;
  t.cells[0] = yellowPasa.pasaCurrentNo;
  t.cells[1] = redPasa.pasaCurrentNo;
  t.lives[0] = 3 - (seat1 ? cntPlayer1 : cntPlayer2);
  t.lives[1] = 3 - (seat1 ? cntPlayer2 : cntPlayer1);
  config_.turnSettled(t);
}

void SnakeManager::OtherPlayerLeft() {
  if (ResultShown()) return;
  isOtherPlayLeft = true;
  WinUserShow(SnakeEnd::OpponentLeft);
}

void SnakeManager::AutoDice(int face, int seat, int nextSeat) {
  (void)seat;
  (void)nextSeat;
  Play("RollDice_Start_Sound");
  Invoke("AutoDice", kRollReveal, [this, face] {
    Play("RollDice_Stop_Sound");
    pasaCurrentNo = face;
    ShowFace(face);
  });
}

void SnakeManager::AutoMove(int seat, int token, int steps) {
  (void)seat;
  SnakePasa& pasa = token == 2 ? redPasa : yellowPasa;
  IncrementPasa(pasa, steps, true, false);
}

void SnakeManager::TimerStop() {
  isTimeAuto = true;
  fill1 = fill2 = 0;
  SetRingFills();
}

void SnakeManager::TimerSliderColorChange() {
  ShowTurnMarkers(true);
  if (token1_) token1_->SetActive(true);
  if (token2_) token2_->SetActive(false);
  SetRingColours(config_.playerNo == 2 ? config_.playerColor2 : config_.playerColor1);
}

// --- Elements ---

void SnakeManager::BindElements() {
  engine::GameObject* root = gameObject();
  auto image = [root](const char* name) -> engine::ui::Image* {
    engine::GameObject* n = root->FindDeep(name);
    return n ? n->GetComponent<engine::ui::Image>() : nullptr;
  };
  auto lifes = [root](const char* name) {
    std::vector<engine::ui::Image*> out;
    if (engine::GameObject* box = root->FindDeep(name))
      for (std::size_t i = 0; i < box->childCount(); ++i)
        if (auto* img = box->GetChild(i)->GetComponent<engine::ui::Image>()) out.push_back(img);
    return out;
  };
  if (engine::GameObject* t = root->FindDeep("timerTxt")) timerTxt_ = t->GetComponent<engine::ui::Text>();
  if (engine::GameObject* t = root->FindDeep("pasaNoTxt")) faceTxt_ = t->GetComponent<engine::ui::Text>();
  timerFillImg1_ = image("timerFillImg1");
  timerFillImg2_ = image("timerFillImg2");
  pasaImg1_ = image("pasaImg1");
  pasaImg2_ = image("pasaImg2");
  box1Lifes_ = lifes("box1Lifes");
  box2Lifes_ = lifes("box2Lifes");
  for (auto* img : box1Lifes_) img->tint = config_.lifeOnColor;
  for (auto* img : box2Lifes_) img->tint = config_.lifeOnColor;
  token1_ = root->FindDeep("token1");
  token2_ = root->FindDeep("token2");
  turnObj_ = root->FindDeep("turnObj");
  if (turnObj_) turnObj_->SetActive(false);
  yellowPasa.pasaObj = root->FindDeep("yellowPasa");
  redPasa.pasaObj = root->FindDeep("redPasa");
}

void SnakeManager::ShowFace(int face) {
  if (faceTxt_) faceTxt_->text = std::to_string(face);
  if (!config_.picture) return;
  const engine::SpriteRef sprite = config_.picture("dice/face_" + std::to_string(face));
  for (engine::ui::Image* img : {pasaImg1_, pasaImg2_})
    if (img != nullptr) img->sprite = sprite;  // both pictures always show the same face
}

void SnakeManager::SetRingColours(engine::ui::Color colour) {
  if (timerFillImg1_) timerFillImg1_->tint = colour;
  if (timerFillImg2_) timerFillImg2_->tint = colour;
}

void SnakeManager::ShowTurnMarkers(bool first) {
  if (token1_) token1_->SetActive(first);
  if (token2_) token2_->SetActive(!first);
}

void SnakeManager::MarkLife(bool local, int index) {
  auto& box = local ? box1Lifes_ : box2Lifes_;
  if (index >= 0 && static_cast<std::size_t>(index) < box.size()) box[static_cast<std::size_t>(index)]->tint = config_.lifeOffColor;
}

void SnakeManager::SetRingFills() {
  if (timerFillImg1_) timerFillImg1_->SetFillAmount(fill1);
  if (timerFillImg2_) timerFillImg2_->SetFillAmount(fill2);
}

}  // namespace snake
