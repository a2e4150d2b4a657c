// The carrom match controller: match state, turns, the settling of every shot, timers and the end.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "carrom/BoardDigest.h"
#include "carrom/CarromMatchPort.h"
#include "carrom/CarromSocketManager.h"
#include "carrom/Foul.h"
#include "carrom/GoaledPuck.h"
#include "carrom/Puck.h"

namespace carrom {

// One per carrom screen. Runs on the main loop; the screen drives it (frames, pocketings,
// all-stopped) and shows what it asks through the port.
class OfflineGameManager {
 public:
  struct OfflinePlayer {
    int color = Color::BLACK;  // BLACK or WHITE
    std::int32_t score = 0;
    bool playerPutQueen = false;  // pocketed the red and has not covered it yet
  };

  enum class Loader { None, Local, Remote };

  OfflineGameManager(CarromMatchPort& port, CarromSocketManager& socket);
  ~OfflineGameManager();
  OfflineGameManager(const OfflineGameManager&) = delete;
  OfflineGameManager& operator=(const OfflineGameManager&) = delete;

  static OfflineGameManager* Instance;

  // Match state (names as the rest of the match code uses them).
  float secondsCount = 0.0f;
  int flag = 0;
  std::vector<Puck> pucks;
  OfflinePlayer player;
  OfflinePlayer opponentPlayer;
  OfflinePlayer* playingPlayer = nullptr;
  bool isPlayerTurn = true;
  bool strikedAnyPucks = false;
  Loader currentLoader = Loader::None;
  std::vector<GoaledPuck> goaledColors;
  float fillAmount = 1.0f;
  bool stopTurnTimer = false;
  float startTime = 0.0f;
  int winscore = 0;
  bool queenAcquired = false;
  GameObject queenPuck = 0;  // display copy of a pocketed red; 0 when none
  bool timesUp = false;
  int lifeCounter = 0;
  int opponentlifeCounter = 0;
  bool pucksInMovement = false;
  bool startMovement = false;  // mirrored piece states wait to be applied
  bool isServer = false;
  int a = 1;  // send cadence of piece states: one step in eleven
  std::vector<GameObject> allPuck;
  float turnTime = 60.0f;  // LevelManager.turnTime
  // Mirrored piece states by the sender's time stamp: (piece blocks, striker block).
  std::map<float, std::pair<std::vector<Vec3>, std::vector<Vec3>>> receivedData;
  int pauseCounter = 0;
  // The remote player's shot is still settling on this phone (its pieces may run longer here than
  // on the shooter's); a hand-over that arrives meanwhile waits for the settling.
  bool remoteRoundOpen = false;
  bool handOverWaiting = false;
  // The remote shot's board at rest has been applied: the watching phone settles from it.
  bool remoteRestSeen = false;
  float lastStateAt = 0.0f;  // game time of the remote shot's force or of its latest state
  // Beyond the turn time, how long this phone waits for the other phone's hand-over before it
  // calls the remote turn timed out itself: the shooter's own clock decides its turn.
  static constexpr float kRemoteTurnGraceSeconds = 5.0f;
  // Without the board at rest (an older peer streams none), the remote shot counts as stopped
  // once the local copies rest and no state came for this long.
  static constexpr float kRemoteQuietSeconds = 2.0f;
  // Our own shot is under way (set at its first physics step; it ends at its settling).
  bool localShotOpen = false;
  // At the end of the match clock the result waits at most this long for a shot still settling.
  static constexpr float kEndHoldSeconds = 10.0f;
  // ... and, in the other phone's turn, at most this long for its word that its clock ran out
  // too ("CarromTimeOver"): a shot it let go before our word reached it comes before its word,
  // two relay trips after our clock ran out at most. A shot let go later is not waited for (the
  // other phone kept shooting after our word, which an honest one does not).
  static constexpr float kEndWordWaitSeconds = 2.0f;
  // The desync detector: shots settled in this match, the digest of the board after the last one,
  // and how often the board here differed from the shooter's (each time it was repaired).
  int settledShots = 0;
  std::string lastDigest;
  int desyncCount = 0;

  // Set-up.
  void SetWinScore(int score);
  // Players, colours, the first turn (seat 1 shoots first and plays white).
  void BeginGame(int currentPlayerNumber);
  void StartMatchClock(float playTimeMinutes);
  static std::string UserNameStringManage(const std::string& name);

  // Every frame: turn timer, then the match clock.
  void Update();

  // Settling a shot and its parts.
  void RoundComplete();
  Foul IsFoul();
  void FoulFunction(Foul foul);
  void RespawnQueen();
  void DestroyPuck(GameObject piece);
  bool IsQueenGoaled() const;
  bool IsQueenPresent() const;
  bool HasStrikedAnyPucksToHole() const;
  bool IsGameOver();
  void PlayerScoredPoint(const OfflinePlayer& p, int score);
  void OpponentScoredPoint(const OfflinePlayer& p, int score);
  void PlayerLostPoint(const OfflinePlayer& p, int score);
  void ShowFoulMessage();
  void GoaledColor(GoaledPuck goaled);

  // The remote player's shots, as their messages arrive.
  void StrikeMoveSocket(float posX);
  void OpponentAngel(float x, float y, float z) { port_.OpponentAngel(x, y, z); }
  void OpponentAngelOff() { port_.OpponentAngelOff(); }
  // The remote shot is released: a shot of the same player still settling here is settled at
  // once; the turn timer stops for this turn as it did on the shooting phone.
  void OpponentForce(float x, float y, float z);
  // The remote shot has come to rest as far as this phone can tell (see kRemoteQuietSeconds);
  // `localStill`: every local copy and the remote striker rest and no state waits.
  bool RemoteShotAtRest(bool localStill) const;
  void Log(const std::string& line) { port_.Log(line); }
  void Trigger(std::vector<Vec3> pucksData, std::vector<Vec3> strikerData, float timestamp);
  // One physics step of mirroring: the oldest waiting state is applied.
  void OpponentTurnReplication();
  void SocketGoaledColor(int index);
  // The shooter's board after its shot number `shot` (seat 1's frame); compared with ours once
  // both are there, and taken over when they differ.
  void ReceiveDigest(int shot, const std::string& digest, BoardSnapshot board);
  // The settled board as the digest sees it, in seat 1's frame.
  BoardSnapshot Snapshot() const;
  // Makes this board the given one: pieces, places, scores, the red's state.
  void RepairBoard(const BoardSnapshot& board);
  // "CarromTurn" from the other phone: the turn passes once the remote shot has settled here.
  void ReceiveTurn();
  // "CarromTimeOver": the other phone's clock ran out after `shots` settled shots there; ours
  // runs out now too.
  void OpponentClockOver(int shots);
  void OpponentPause();
  void OpponentResume();
  // This app going to the background and back.
  void OnApplicationPause(bool paused);

  // Turns.
  void SendTurnByUser();
  void NextPlayerTurn();
  void PlayerTurn();
  void HandleOwnerShip();
  void EnableStrikerHandler();
  void disableStrikerMover();
  void UpdateLoader();
  void MoveStrikerHandlerToCenter();
  void OnTurnTimeEnds(int turn);
  void WinUserShow();

  bool IsLocal(const OfflinePlayer& p) const { return &p == &player; }
  OfflinePlayer& Other(const OfflinePlayer& p) { return IsLocal(p) ? opponentPlayer : player; }

 private:
  void NewTurnStart();
  void RoundSettled();
  void ChargeMissedTurn(bool local);
  void ApplyRestBlocks();
  enum class Settling { None, Local, Remote };
  void ShotSettled(Settling settling);
  void CompareDigests(int shot);
  bool SeatOne() const { return player.color == Color::WHITE; }
  void ScheduleTurnHandOver();
  void RemoveForInactivity();
  void SetFoulDetail(const std::string& text);
  void UpdateTurnTimer();
  void UpdateMatchClock();
  // A shot (ours or the other phone's) has not reached its final score here yet.
  bool ShotStillSettling() const;
  Color PieceColor(GameObject piece) const;

  CarromMatchPort& port_;
  CarromSocketManager& socket_;
  std::vector<Vec3> restBlocks_;  // the remote shot's board at rest, in the sender's frame
  Settling settling_ = Settling::None;  // whose shot RoundComplete is settling
  std::map<int, std::string> ownDigests_;  // by shot number, until the shooter's arrives
  std::map<int, std::pair<std::string, BoardSnapshot>> shooterDigests_;
  bool gameOver_ = false;
  bool foulPending_ = false;    // a foul's points are settled a moment after the shot
  float clockEndedAt_ = 0.0f;   // game time the match clock first read "00:00"
  bool peerClockOver_ = false;  // the other phone's word that its clock ran out came
  int peerShots_ = 0;           // its settled shots then
};

}  // namespace carrom
