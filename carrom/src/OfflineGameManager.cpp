// The rules of a carrom match: settling, fouls, the red and its cover, turns, timers and the end.
#include "carrom/OfflineGameManager.h"

#include <algorithm>
#include <cmath>

#include "carrom/ClockText.h"
#include "contract/GameMessages.h"

namespace carrom {

OfflineGameManager* OfflineGameManager::Instance = nullptr;

OfflineGameManager::OfflineGameManager(CarromMatchPort& port, CarromSocketManager& socket)
    : port_(port), socket_(socket) {
  if (!Instance) Instance = this;
  // playingPlayer points at a member of this object, either player or opponentPlayer, so the
  // manager must not be copied or moved while in use.
  playingPlayer = &player;
  socket_.match = this;
}

// Each pointer is cleared only if it still names this object, so a manager that has since taken
// over keeps its place.
OfflineGameManager::~OfflineGameManager() {
  if (Instance == this) Instance = nullptr;
  if (socket_.match == this) socket_.match = nullptr;
}

// ---- set-up ----

void OfflineGameManager::SetWinScore(int score) { winscore = score; }

// White begins on both phones: number 1 plays white and starts here, while any other number plays
// black and waits for the remote white. The loader is set directly because the first turn doesn't
// go through UpdateLoader.
void OfflineGameManager::BeginGame(int currentPlayerNumber) {
  const bool first = currentPlayerNumber == 1;
  currentLoader = first ? Loader::Local : Loader::Remote;
  player = OfflinePlayer{first ? Color::WHITE : Color::BLACK, 0, false};
  opponentPlayer = OfflinePlayer{first ? Color::BLACK : Color::WHITE, 0, false};
  playingPlayer = first ? &player : &opponentPlayer;
  PlayerTurn();
}

void OfflineGameManager::StartMatchClock(float playTimeMinutes) {
  secondsCount = playTimeMinutes * 60.0f;
  // UpdateMatchClock does nothing while this flag is set, so clearing it is what starts the clock.
  socket_.isOpenWin = false;
}

std::string OfflineGameManager::UserNameStringManage(const std::string& name) {
  // Counted in characters, not bytes: names may be written in any script.
  std::vector<std::size_t> starts;
  // In UTF-8 every byte of the form 10xxxxxx continues a character, so each other byte begins one
  // and its offset is kept.
  for (std::size_t i = 0; i < name.size(); ++i) {
    if ((static_cast<unsigned char>(name[i]) & 0xC0) != 0x80) starts.push_back(i);
  }
  // Up to 13 characters stay whole. Longer names are cut where the eleventh begins, so ten
  // characters and three dots also make 13: "Abcdefghijklmn" becomes "Abcdefghij...".
  if (starts.size() <= 13) return name;
  return name.substr(0, starts[10]) + "...";
}

// ---- timers ----

void OfflineGameManager::Update() {
  UpdateTurnTimer();
  UpdateMatchClock();
}

void OfflineGameManager::UpdateTurnTimer() {
  // Falls from about 1 at the start of the turn through 0 when turnTime is used up, then goes
  // negative. The negative part measures how long a turn is overdue.
  fillAmount = 1.0f - std::abs(startTime - port_.FixedTime()) / turnTime;
  if (timesUp || currentLoader == Loader::None) return;
  // The remote turn ends by the other phone's hand-over; only when that never comes does it
  // time out here.
  const float overdue = currentLoader == Loader::Remote ? kRemoteTurnGraceSeconds / turnTime : 0.0f;
  // The grace is given as a share of the turn: with, say, 5 seconds of grace on a 20-second turn,
  // the remote side times out below -0.25, the local side just below 0.
  if (fillAmount < -overdue) {
    OnTurnTimeEnds(0);
    return;
  }
  if (fillAmount > 0.0f && !stopTurnTimer) {
    port_.FillLoader(currentLoader == Loader::Local, fillAmount);
    // Shooting closes at the last hundredth of the local turn, a little before the time-out, so no
    // new shot starts as the turn is being settled.
    if (fillAmount <= 0.01f && currentLoader == Loader::Local) {
      port_.SetCanStrike(false);
      isPlayerTurn = false;
      port_.StrikerReset();
    }
  }
}

void OfflineGameManager::UpdateMatchClock() {
  if (socket_.isOpenWin) return;
  secondsCount -= port_.DeltaTime();
  const std::string text = ClockText(secondsCount);
  if (text == "00:00" || secondsCount <= 0.0f) {
    port_.SetClockText("00:00");
    // The moment is noted and the other phone told just once. The rest of this branch runs every
    // frame until the wait below is over.
    if (flag != 1) {
      flag = 1;
      clockEndedAt_ = port_.Time();
      socket_.SendCarromTimeOver(settledShots);
    }
    // No new shot once the clock is out; one still settling counts on both phones, so the
    // result waits for it here (the two phones settle a shot moments apart). The two clocks run
    // apart (the phones opened the match at different moments, a pause holds one): in the other
    // phone's turn it may shoot until its own clock runs out or our word reaches it, and its
    // word comes after that shot's messages, so the result waits for the word.
    isPlayerTurn = false;
    port_.SetCanStrike(false);
    const float held = port_.Time() - clockEndedAt_;
    const bool theirTurn = playingPlayer != &player;
    const bool shotOnItsWay = theirTurn && !peerClockOver_ && held < kEndWordWaitSeconds;
    // Two limits apply. kEndWordWaitSeconds bounds the wait for the other phone's word, and
    // kEndHoldSeconds bounds the wait as a whole, so the match still ends if a shot never settles
    // or the connection is silent.
    if ((ShotStillSettling() || shotOnItsWay) && held < kEndHoldSeconds) return;
    // A difference in the shot counts is only logged; the result is taken from the scores held
    // here.
    if (peerClockOver_ && peerShots_ != settledShots)
      port_.Log("Clock ended after " + std::to_string(settledShots) + " shots here, " + std::to_string(peerShots_) +
                " on the other phone");
    socket_.playerScoreCnt1 = player.score;
    socket_.playerScoreCnt2 = opponentPlayer.score;
    WinUserShow();
  } else if (flag != 1) {
    port_.SetClockText(text);
  }
}

bool OfflineGameManager::ShotStillSettling() const {
  // The watcher's settled board may still be repaired to the shooter's, scores included.
  const bool digestAwaited = ownDigests_.count(settledShots) > 0;
  // Follows a shot through its stages: moving, a foul waiting for its delay, pockets not yet
  // counted. The last one holds on the watching phone alone, since only it fills ownDigests_, and
  // ends when CompareDigests removes the entry.
  return localShotOpen || pucksInMovement || remoteRoundOpen || foulPending_ || !goaledColors.empty() || digestAwaited;
}

// ---- settling a shot ----

void OfflineGameManager::RoundComplete() {
  // Settles whatever the turn produced: a foul, nothing pocketed, or pieces to count. The same
  // method serves a local shot, a remote shot and a turn that ran out, and a foul is finished
  // later by FoulFunction.
  OfflinePlayer& p = *playingPlayer;
  // Whatever the local copies did since, the remote shot ends where the shooter's board rested.
  if (remoteRoundOpen && remoteRestSeen) ApplyRestBlocks();
  // Read before the flags below are cleared. None stands for a turn that ran out without a shot,
  // which ShotSettled must not count.
  settling_ = remoteRoundOpen ? Settling::Remote : localShotOpen ? Settling::Local : Settling::None;
  localShotOpen = false;
  pucksInMovement = false;
  port_.SetStrikerDataSent(false);

  // Has to come before any piece is removed: the foul rules count the pieces on the board
  // including those just pocketed.
  const Foul foul = IsFoul();
  if (foul.isFoul) {
    foulPending_ = true;
    FoulFunction(foul);
    return;
  }

  strikedAnyPucks = HasStrikedAnyPucksToHole();
  if (!strikedAnyPucks) {
    // A red pocketed in an earlier shot had to be covered by this one. Nothing went in, so it
    // returns.
    if (p.playerPutQueen) {
      RespawnQueen();
      port_.Log("Turn Change RespawnQueen");
    } else {
      port_.Log("Turn Change Default");
    }
    // Only the phone whose turn it is passes it on. The other settles the same shot and waits for
    // ReceiveTurn, so the turn isn't passed twice.
    if (isServer) ScheduleTurnHandOver();
  } else {
    bool ownPocketed = false;
    bool redPocketed = false;
    // The loop runs over a copy, so it doesn't depend on goaledColors staying unchanged during the
    // calls made inside.
    const std::vector<GoaledPuck> shot = goaledColors;
    for (const GoaledPuck& g : shot) {
      if (g.color == p.color) {
        p.score += 1;
        PlayerScoredPoint(p, p.score);
        DestroyPuck(g.gameObject);
        ownPocketed = true;
      } else if (g.color == Color::RED) {
        p.playerPutQueen = true;
        DestroyPuck(g.gameObject);
        redPocketed = true;
      } else {
        DestroyPuck(g.gameObject);
        OfflinePlayer& other = Other(p);
        other.score += 1;
        OpponentScoredPoint(other, other.score);
      }
    }

    MoveStrikerHandlerToCenter();

    // Covers both cases: the red from an earlier shot with an own piece now, or both in this one,
    // because the loop above sets playerPutQueen before this check. The order in which they
    // dropped doesn't matter.
    if (ownPocketed && p.playerPutQueen) {
      p.playerPutQueen = false;
      NewTurnStart();
      port_.MoveBackStriker(IsLocal(p));
      if (queenPuck) {
        queenAcquired = true;
        port_.TintQueenCopyWhite(queenPuck);
        port_.SetQueenRecoverText(IsLocal(p), "Red recovered");
        port_.ShowQueenBadge(IsLocal(p));
        port_.TriggerQueenAnimator(IsLocal(p));
      }
    } else if (ownPocketed || redPocketed) {
      // An own piece, or the red alone, keeps the turn. The red alone leaves playerPutQueen set,
      // so the next shot must cover it.
      NewTurnStart();
      port_.MoveBackStriker(IsLocal(p));
    } else {
      // Only the opponent's pieces went in: the turn passes, and a red still waiting for its cover
      // goes back to the board.
      if (p.playerPutQueen) RespawnQueen();
      port_.Log("Turn Change Pocketed");
      if (isServer) ScheduleTurnHandOver();
    }

    // The winning shot is still counted and compared, but RoundSettled is skipped, so no waiting
    // hand-over passes the turn of a finished match.
    if (IsGameOver()) {
      ShotSettled(settling_);
      return;
    }
  }

  goaledColors.clear();
  port_.Log("goaledcolors count = " + std::to_string(goaledColors.size()));
  ShotSettled(settling_);
  // Comes last because a waiting hand-over runs inside it and changes playingPlayer.
  RoundSettled();
}

void OfflineGameManager::ReceiveTurn() {
  // The message can overtake the shot it follows, whose pieces may still be rolling here or
  // waiting out a foul. It is kept until RoundSettled, which passes the turn once scoring for the
  // right player is done.
  if (remoteRoundOpen) {
    handOverWaiting = true;
    return;
  }
  // No shot since the remote turn started: the turn ran out on the other phone, which settled
  // it there; it is settled the same way here before it passes.
  if (!timesUp) OnTurnTimeEnds(0);
  NextPlayerTurn();
}

void OfflineGameManager::OpponentForce(float x, float y, float z) {
  // A shot still open from before is finished first, so its pockets and score don't mix with those
  // of the new one.
  if (remoteRoundOpen) port_.CompleteRemoteShotNow();
  remoteRoundOpen = true;
  remoteRestSeen = false;
  // A shot has been made, so the turn can no longer run out, and ReceiveTurn won't charge it as
  // missed.
  timesUp = true;
  stopTurnTimer = true;
  // The quiet time is measured from the shot itself, so it is defined even before the first state
  // arrives.
  lastStateAt = port_.Time();
  port_.OpponentForce(x, y, z);
  port_.ArmOpponentStopCheck();
}

// States still waiting mean not at rest. After that the shooter's own resting board decides,
// whatever the local pieces do. Without one, the local board must be still and no state may have
// come for kRemoteQuietSeconds, which covers a lost last message.
bool OfflineGameManager::RemoteShotAtRest(bool localStill) const {
  if (!receivedData.empty()) return false;
  if (remoteRestSeen) return true;
  return localStill && port_.Time() - lastStateAt >= kRemoteQuietSeconds;
}

void OfflineGameManager::RoundSettled() {
  remoteRoundOpen = false;
  if (!handOverWaiting) return;
  handOverWaiting = false;
  // If the local player is already on turn, passing again would take the turn away, so the held
  // request is dropped.
  if (!gameOver_ && !isServer) NextPlayerTurn();
}

void OfflineGameManager::NewTurnStart() {
  strikedAnyPucks = false;
  // Rounded down to the whole second: a turn that begins at 12.7 counts from 12, so the loader
  // starts slightly below full.
  startTime = std::floor(port_.Time());
  timesUp = false;
}

void OfflineGameManager::SetFoulDetail(const std::string& text) {
  port_.SetFoulDetail(text);
  port_.Log(std::string(19, '-') + text + std::string(20, '-'));
}

// Counts the playing player's pieces in i and the opponent's in o, leaving out the red. Pocketed
// pieces are still in pucks at this point, so a count of 1 means the last piece, even if it has
// just dropped.
Foul OfflineGameManager::IsFoul() {
  const OfflinePlayer& p = *playingPlayer;
  std::int32_t i = 0, o = 0;
  for (const Puck& puck : pucks) {
    if (puck.puckcolor == Color::RED) continue;
    (puck.puckcolor == p.color ? i : o) += 1;
  }
  port_.SetFoulDetail("");

  // The striker is checked first, so its foul stands whatever else was pocketed with it.
  for (const GoaledPuck& g : goaledColors) {
    if (g.color == Color::STRIKER_COLOR) {
      SetFoulDetail("You cannot put the Striker");
      return Foul{i, o, true, "Foul"};
    }
  }
  // The two remaining fouls both concern a side's last piece, so with two or more on each side
  // there is nothing more to check.
  if (o != 1 && i != 1) return Foul{i, o, false, ""};

  int k = 0, j = 0;
  for (const GoaledPuck& g : goaledColors) {
    if (g.color == Color::RED || g.color == Color::STRIKER_COLOR) continue;
    (g.color == p.color ? k : j) += 1;
  }
  // With o = 1 and j = 1 the opponent's last piece dropped in this shot. That is a foul until the
  // red has been pocketed and covered.
  if (!queenAcquired && o == 1 && j == 1) {
    SetFoulDetail("Putting opponent's last puck when\n Red is not recovered is Foul");
    return Foul{i, 1, true, "Plotting opponent's last puck when\n Red is not recovered is Foul"};
  }
  // The player's own last piece went in (i = 1, k = 1) while the red was on the board and stayed
  // there. A red pocketed in the same shot is excluded by IsQueenGoaled, and one from an earlier
  // shot has already left pucks, so the last piece may cover it.
  if (IsQueenPresent() && k == 1 && i == 1 && !IsQueenGoaled()) {
    SetFoulDetail("First Put Red Puck");
    return Foul{1, o, true, "First Put Queen(Red) Puck"};
  }
  return Foul{i, o, false, ""};
}

void OfflineGameManager::FoulFunction(Foul foul) {
  // Runs after three seconds and keeps its own copies of the foul and of the kind of shot.
  // foulPending_ stays set meanwhile, which makes the end of the match wait for the scores to be
  // final.
  port_.Invoke("FoulFunction", 3.0f, [this, foul, settling = settling_] {
    foulPending_ = false;
    OfflinePlayer& p = *playingPlayer;
    ShowFoulMessage();
    if (p.playerPutQueen) RespawnQueen();
    const std::vector<GoaledPuck> shot = goaledColors;
    for (const GoaledPuck& g : shot) {
      if (g.color == Color::STRIKER_COLOR) continue;
      // Own pieces and the red go back to the centre. They were not taken out of pucks, so they
      // need no new entry there.
      if (g.color == Color::RED || g.color == p.color) {
        port_.SlidePuckToCentre(g.gameObject);
      } else if (foul.opponentCoinsCount == 1 && IsQueenPresent()) {
        // The opponent's last piece also returns while the red is on the board, so a foul can't
        // clear the opponent's pieces ahead of it.
        port_.SlidePuckToCentre(g.gameObject);
      } else {
        DestroyPuck(g.gameObject);
        OfflinePlayer& other = Other(p);
        other.score += 1;
        OpponentScoredPoint(other, other.score);
      }
    }
    // The penalty is one scored piece: it returns to the board as a new entry in pucks and the
    // score drops by one. A player with no points loses nothing.
    if (p.score > 0) {
      const Color c = p.color == Color::WHITE ? Color::WHITE : Color::BLACK;
      pucks.push_back(Puck{port_.CreatePuckAtHandle(c, IsLocal(p)), c});
      p.score -= 1;
      PlayerLostPoint(p, p.score);
    }
    // A foul can end the match too, since the opponent's pieces pocketed above have just been
    // added to the opponent's score.
    if (IsGameOver()) {
      ShotSettled(settling);
      return;
    }
    goaledColors.clear();
    port_.Log("Turn Change Foul");
    if (isServer) ScheduleTurnHandOver();
    ShotSettled(settling);
    RoundSettled();
  });
}

// Puts a new red on the board and ends the wait for its cover. The copy shown beside the score, if
// there is one, is destroyed and its handle set to 0, so a later covered shot can't mistake it for
// a fresh one.
void OfflineGameManager::RespawnQueen() {
  OfflinePlayer& p = *playingPlayer;
  p.playerPutQueen = false;
  pucks.push_back(Puck{port_.CreatePuckAtHandle(Color::RED, IsLocal(p)), Color::RED});
  if (queenPuck) {
    port_.SetQueenRecoverText(IsLocal(p), "Red not recovered");
    port_.TriggerQueenAnimator(IsLocal(p));
    port_.DestroyQueenCopy(queenPuck);
    queenPuck = 0;
  }
}

// Looks among the pieces on the board first, then among those just pocketed. A piece found in
// neither is taken as black.
Color OfflineGameManager::PieceColor(GameObject piece) const {
  for (const Puck& p : pucks) {
    if (p.gameObject == piece) return p.puckcolor;
  }
  for (const GoaledPuck& g : goaledColors) {
    if (g.gameObject == piece) return g.color;
  }
  return Color::BLACK;
}

void OfflineGameManager::DestroyPuck(GameObject piece) {
  // The colour is read before the entry is erased, because the lookup needs it.
  const Color color = PieceColor(piece);
  // Only this piece's own entry goes: the others of its colour stay on the board.
  std::erase_if(pucks, [piece](const Puck& p) { return p.gameObject == piece; });
  const OfflinePlayer& p = *playingPlayer;
  if (color == Color::RED) {
    // The copy stays until the red is covered or returned; RoundComplete and RespawnQueen both use
    // this handle.
    queenPuck = port_.ReplaceRedWithCopy(piece, IsLocal(p));
  } else {
    port_.FlyPuckToScore(piece, color == player.color);
  }
}

bool OfflineGameManager::IsQueenGoaled() const {
  return std::any_of(goaledColors.begin(), goaledColors.end(),
                     [](const GoaledPuck& g) { return g.color == Color::RED; });
}

bool OfflineGameManager::IsQueenPresent() const {
  return std::any_of(pucks.begin(), pucks.end(), [](const Puck& p) { return p.puckcolor == Color::RED; });
}

bool OfflineGameManager::HasStrikedAnyPucksToHole() const { return !goaledColors.empty(); }

void OfflineGameManager::ScheduleTurnHandOver() {
  // A hand-over asked before the end-of-match check must not pass the turn of a finished match.
  port_.Invoke("SendTurnByUser", 2.0f, [this] {
    if (!gameOver_) SendTurnByUser();
  });
}

bool OfflineGameManager::IsGameOver() {
  // Either side can win on any shot, as a pocketed opponent's piece scores for the opponent. Both
  // scores are handed to the socket before the result is shown.
  if (player.score >= winscore || opponentPlayer.score >= winscore) {
    gameOver_ = true;
    socket_.playerScoreCnt1 = player.score;
    socket_.playerScoreCnt2 = opponentPlayer.score;
    WinUserShow();
    return true;
  }
  return false;
}

void OfflineGameManager::PlayerScoredPoint(const OfflinePlayer& p, int score) {
  port_.PlaySound("point_scored");
  port_.SetScoreText(IsLocal(p), std::to_string(score));
}

void OfflineGameManager::OpponentScoredPoint(const OfflinePlayer& p, int score) {
  port_.PlaySound("point_scored");
  port_.SetScoreText(IsLocal(p), std::to_string(score));
}

void OfflineGameManager::PlayerLostPoint(const OfflinePlayer& p, int score) {
  port_.SetScoreText(IsLocal(p), std::to_string(score));
}

void OfflineGameManager::ShowFoulMessage() {
  port_.PlaySound("foul");
  port_.TriggerFoulAnimator();
}

void OfflineGameManager::GoaledColor(GoaledPuck goaled) { goaledColors.push_back(goaled); }

// ---- the remote player's shots ----

void OfflineGameManager::StrikeMoveSocket(float posX) { port_.StrikeMoveSocket(posX); }

void OfflineGameManager::Trigger(std::vector<Vec3> pucksData, std::vector<Vec3> strikerData, float timestamp) {
  lastStateAt = port_.Time();
  // Stored under the timestamp, and the replay takes the oldest entry first, so states that arrive
  // out of order still play in order. A second state with the same timestamp replaces the first.
  receivedData[timestamp] = {std::move(pucksData), std::move(strikerData)};
  startMovement = true;
  port_.ArmOpponentStopCheck();
}

// Applies one waiting state per call. On the phone whose turn it is, a state is taken out and
// dropped, so the queue empties without touching the board.
void OfflineGameManager::OpponentTurnReplication() {
  if (!startMovement) return;
  if (receivedData.empty()) {
    startMovement = false;
    return;
  }
  auto oldest = receivedData.begin();
  const auto [blocks, strikerState] = std::move(oldest->second);
  receivedData.erase(oldest);
  if (isServer) return;  // our own shot: we are the authority

  // The players sit at opposite ends, so the shooter's coordinates are turned by half a circle:
  // (0.5, -1) there is (-0.5, 1) here.
  auto neg = [](Vec3 v) { return Vec3{-v.x, -v.y, -v.z}; };
  if (strikerState.size() >= 3) {
    const Vec3 v = strikerState[1];
    port_.SetOpponentStrikerState(neg(strikerState[0]), Vec3{-v.x, -v.y, 0.0f}, -strikerState[2].x);
  }
  // The shooter sends its board once more when everything has stopped (every speed exactly 0):
  // that is where its shot ended, so it is taken as it is, without smoothing.
  bool atRest = strikerState.size() >= 3 && strikerState[1].x == 0.0f && strikerState[1].y == 0.0f &&
                blocks.size() >= 3 * pucks.size();
  // Each piece takes three entries, position first and velocity second. One moving piece, or a
  // message too short for all pieces, makes it an ordinary state to be smoothed.
  for (std::size_t k = 0; atRest && 3 * k + 1 < blocks.size(); ++k)
    atRest = blocks[3 * k + 1].x == 0.0f && blocks[3 * k + 1].y == 0.0f;
  for (std::size_t k = 0; k < pucks.size() && 3 * k + 1 < blocks.size(); ++k) {
    const Vec3 p = blocks[3 * k];
    const Vec3 v = blocks[3 * k + 1];
    if (atRest) {
      port_.PlacePuckAtRest(pucks[k].gameObject, Vec3{-p.x, -p.y, p.z});
    } else {
      port_.InterpolatePuck(pucks[k].gameObject, Vec3{-p.x, -p.y, p.z}, neg(v));
    }
  }
  // The board is kept because local copies may drift or bump until the shot is settled;
  // RoundComplete then puts them back by ApplyRestBlocks.
  if (atRest && remoteRoundOpen) {
    remoteRestSeen = true;
    restBlocks_ = blocks;
  }
  const bool allSlow = std::all_of(pucks.begin(), pucks.end(),
                                   [this](const Puck& p) { return port_.PuckSpeed(p.gameObject) <= 0.01f; });
  // States still waiting are applied in the next steps: left for a later state they would lag
  // the board behind the shooter's (and the shot's end would never be seen).
  if (allSlow && receivedData.empty()) {
    startMovement = false;
    port_.Log("All pucks have stopped moving");
  }
}

void OfflineGameManager::ApplyRestBlocks() {
  for (std::size_t k = 0; k < pucks.size() && 3 * k < restBlocks_.size(); ++k) {
    const Vec3 p = restBlocks_[3 * k];
    port_.PlacePuckAtRest(pucks[k].gameObject, Vec3{-p.x, -p.y, p.z});
  }
}

// ---- the desync detector ----

BoardSnapshot OfflineGameManager::Snapshot() const {
  // Both phones must describe the same board with the same numbers, so everything is given as seat
  // one sees it: positions from the other seat are negated, and scores and red flags are listed by
  // seat instead of local and remote.
  const float turn = SeatOne() ? 1.0f : -1.0f;
  BoardSnapshot b;
  for (const Puck& p : pucks) {
    const Vec3 at = port_.RestingPosition(p.gameObject);
    b.pieces.push_back({p.puckcolor, {turn * at.x, turn * at.y}});
  }
  const OfflinePlayer& one = SeatOne() ? player : opponentPlayer;
  const OfflinePlayer& two = SeatOne() ? opponentPlayer : player;
  b.scores[0] = one.score;
  b.scores[1] = two.score;
  b.redPending[0] = one.playerPutQueen;
  b.redPending[1] = two.playerPutQueen;
  b.redCovered = queenAcquired;
  return b;
}

// The shooter sends its digest with the full board. The watcher stores its own and compares, so
// corrections run one way, from the shooter to the watcher. Both count real shots only, which
// keeps the shot numbers matching.
void OfflineGameManager::ShotSettled(Settling settling) {
  if (settling == Settling::None) return;  // a time-out, not a shot
  ++settledShots;
  const BoardSnapshot board = Snapshot();
  lastDigest = BoardDigest(board);
  if (settling == Settling::Local) {
    socket_.SendCarromDigest(settledShots, lastDigest, board);
    return;
  }
  ownDigests_[settledShots] = lastDigest;
  CompareDigests(settledShots);
}

// May arrive before this phone has settled the shot. It is then kept under its number, and the
// comparison happens when ShotSettled supplies the other half.
void OfflineGameManager::ReceiveDigest(int shot, const std::string& digest, BoardSnapshot board) {
  if (shot < 1) return;
  shooterDigests_[shot] = {digest, std::move(board)};
  CompareDigests(shot);
}

void OfflineGameManager::CompareDigests(int shot) {
  auto mine = ownDigests_.find(shot);
  auto theirs = shooterDigests_.find(shot);
  if (mine == ownDigests_.end() || theirs == shooterDigests_.end()) return;
  if (mine->second != theirs->second.first) {
    ++desyncCount;
    port_.Log("Board differs from the shooter's after shot " + std::to_string(shot) + ": here " + mine->second +
              ", shooter " + theirs->second.first + " (" + std::to_string(desyncCount) + " so far); repaired");
    RepairBoard(theirs->second.second);
    // A late repair of an older shot must not replace the digest of the newest one.
    if (shot == settledShots) lastDigest = theirs->second.first;
  }
  // Older unmatched entries belong to shots one side never settled: they will not match now.
  ownDigests_.erase(ownDigests_.begin(), std::next(mine));
  shooterDigests_.erase(shooterDigests_.begin(), std::next(theirs));
}

void OfflineGameManager::RepairBoard(const BoardSnapshot& board) {
  const float turn = SeatOne() ? 1.0f : -1.0f;
  auto here = [turn](engine::physics::Vec2 p) { return Vec3{turn * p.x, turn * p.y, 0.0f}; };
  std::size_t k = 0;
  // Pieces are matched by place in the list, as long as the colours agree. With white, black,
  // white, red here and white, black, red from the shooter, the first two are moved, the last two
  // removed and a red created.
  for (; k < pucks.size() && k < board.pieces.size() && pucks[k].puckcolor == board.pieces[k].color; ++k)
    port_.PlacePuckAtRest(pucks[k].gameObject, here(board.pieces[k].position));
  // From the first piece that differs on, the list is the shooter's.
  while (pucks.size() > k) {
    port_.RemovePuck(pucks.back().gameObject);
    pucks.pop_back();
  }
  for (; k < board.pieces.size(); ++k) {
    const Color c = board.pieces[k].color;
    pucks.push_back({port_.CreatePuckAt(c, here(board.pieces[k].position)), c});
  }
  // Undoes the seat order of Snapshot: the first score belongs to the local player only on seat
  // one's phone.
  OfflinePlayer& one = SeatOne() ? player : opponentPlayer;
  OfflinePlayer& two = SeatOne() ? opponentPlayer : player;
  one.score = board.scores[0];
  two.score = board.scores[1];
  one.playerPutQueen = board.redPending[0];
  two.playerPutQueen = board.redPending[1];
  queenAcquired = board.redCovered;
  port_.SetScoreText(true, std::to_string(player.score));
  port_.SetScoreText(false, std::to_string(opponentPlayer.score));
}

void OfflineGameManager::SocketGoaledColor(int index) {
  // 69 stands for the striker in this message; other values are places in pucks. Both phones must
  // therefore keep that list in the same order, which is why entries are erased singly and new
  // pieces go to the end.
  if (index == 69) {
    GoaledColor({Color::STRIKER_COLOR, port_.OpponentStrikerObject()});
    return;
  }
  if (index < 0 || static_cast<std::size_t>(index) >= pucks.size()) return;
  const Puck& p = pucks[static_cast<std::size_t>(index)];
  port_.Log("Goaled Colour = " + std::string(ColorName(p.puckcolor)));
  GoaledColor({p.puckcolor, p.gameObject});
}

void OfflineGameManager::OpponentClockOver(int shots) {
  // A word that comes while much time is left here is ignored, so it can't cut the match short.
  // Once the local clock is out, it is taken in any case.
  if (flag != 1 && secondsCount > contract::kClockWordWindowSeconds) {
    port_.Log("The other phone's clock ran out with " + ClockText(secondsCount) + " left here: not taken");
    return;
  }
  peerClockOver_ = true;
  peerShots_ = shots;
  // With no seconds left, the next UpdateMatchClock enters its end branch and handles holding and
  // the result as for a local run-out.
  if (flag != 1) secondsCount = 0.0f;  // no shot of ours starts after theirs ended the match
}

void OfflineGameManager::OpponentPause() {
  port_.SetTimeScale(0.0f);
  port_.ShowPausePanel(true);
}

void OfflineGameManager::OpponentResume() {
  port_.SetTimeScale(1.0f);
  port_.ShowPausePanel(false);
}

void OfflineGameManager::OnApplicationPause(bool paused) {
  if (paused) {
    socket_.SendPauseDataCarrom();
    return;
  }
  socket_.SendResumeDataCarrom();
  // Tested before the counter rises, so the return that finds it at exactly 1 leaves the room.
  if (pauseCounter == 1) RemoveForInactivity();
  pauseCounter += 1;
}

void OfflineGameManager::RemoveForInactivity() {
  // A pause may have left the time scale at 0; it is restored before the panel is shown.
  port_.SetTimeScale(1.0f);
  port_.PlaySound("click");
  port_.StopSound("gameover");
  port_.StopSound("tick");
  port_.LeaveRoom();
  port_.ShowInactivityPanel();
}

// ---- turns ----

void OfflineGameManager::SendTurnByUser() {
  port_.Log("Sending Turn to opponent");
  // The turn passes here first and is then announced, so isServer is already false when the
  // message leaves.
  NextPlayerTurn();
  socket_.SendCarromTurn();
}

// The order follows playingPlayer: the first calls act on the player whose turn ends,
// HandleOwnerShip swaps, and the rest act on the player whose turn begins.
void OfflineGameManager::NextPlayerTurn() {
  disableStrikerMover();
  strikedAnyPucks = false;
  MoveStrikerHandlerToCenter();
  HandleOwnerShip();
  PlayerTurn();
  UpdateLoader();
}

void OfflineGameManager::disableStrikerMover() { port_.SetSliderEnabled(IsLocal(*playingPlayer), false); }

void OfflineGameManager::MoveStrikerHandlerToCenter() { port_.MoveStrikerHandlerToCenter(IsLocal(*playingPlayer)); }

void OfflineGameManager::HandleOwnerShip() { playingPlayer = IsLocal(*playingPlayer) ? &opponentPlayer : &player; }

void OfflineGameManager::EnableStrikerHandler() {
  const bool local = IsLocal(*playingPlayer);
  port_.SetSliderEnabled(local, true);
  port_.SetSliderEnabled(!local, false);
}

void OfflineGameManager::PlayerTurn() {
  EnableStrikerHandler();
  if (IsLocal(*playingPlayer)) {
    // From here on this phone decides the turn: it schedules the hand-over and ignores incoming
    // board states. The other branch does the reverse.
    isServer = true;
    port_.MoveStrikerIn(true);
    port_.MoveStrikerOut(false);
    port_.StrikerReset();
  } else {
    isServer = false;
    port_.MoveStrikerOut(true);
    port_.MoveStrikerIn(false);
  }
  port_.PlaySound("player_turn");
  NewTurnStart();
}

void OfflineGameManager::UpdateLoader() {
  stopTurnTimer = false;
  if (currentLoader == Loader::None) return;
  // The loader of the side that just finished is filled up before currentLoader moves to the other
  // side.
  port_.FillLoader(currentLoader == Loader::Local, 1.0f);
  currentLoader = IsLocal(*playingPlayer) ? Loader::Local : Loader::Remote;
  if (currentLoader == Loader::Local && flag != 1) port_.SetCanStrike(true);
}

void OfflineGameManager::OnTurnTimeEnds(int /*turn*/) {
  // Whose turn ran out is read before the settling: a hand-over waiting for it passes the turn
  // inside it.
  const bool local = currentLoader == Loader::Local;
  // Keeps UpdateTurnTimer from ending the same turn again during the two seconds before the
  // hand-over; NewTurnStart clears it.
  timesUp = true;
  port_.Log("Calling round complete timeup");
  RoundComplete();
  ChargeMissedTurn(local);
}

// The count before the increase picks the marker to light. The local player is removed when the
// count reaches 3. For the remote player the markers stop at three and nothing else happens here.
void OfflineGameManager::ChargeMissedTurn(bool local) {
  if (local) {
    port_.LightLifeMarker(true, lifeCounter);
    lifeCounter += 1;
    if (lifeCounter == 3) RemoveForInactivity();
  } else if (opponentlifeCounter < 3) {
    port_.LightLifeMarker(false, opponentlifeCounter);
    opponentlifeCounter += 1;
  }
}

void OfflineGameManager::WinUserShow() { port_.WinUserShow(); }

}  // namespace carrom
