// A recording stand-in for the carrom screen, with a manual game clock for delayed calls.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "carrom/CarromMatchPort.h"

namespace carrom::test {

// Implements the match port without a board: most calls are written into public fields that a test
// reads back afterwards. Game time stands still until a test moves it, and Advance is also what
// runs the calls queued by Invoke. Maps keyed by bool hold one entry per side, with true for the
// local one. Queries answer from fixed values or from fields such as delta and speeds, which a
// test can set before the code under test asks.
class FakeMatchPort : public CarromMatchPort {
 public:
  struct Call {
    std::string method;
    // An absolute game time, not the delay that was passed to Invoke.
    float due;
    std::function<void()> fn;
  };

  float time = 0.0f;
  float delta = 0.02f;
  std::vector<Call> invokes;
  std::vector<std::string> log, sounds, stopped, invoked;
  std::string foulDetail, clockText;
  std::map<bool, std::string> score, queenText;
  // Reading a side that was never touched through [] gives 0, so counters need no setup.
  std::map<bool, int> queenBadge, queenAnim, strikerIn, strikerOut, moveBack, handleToCentre;
  std::map<bool, bool> sliderEnabled;
  std::vector<std::pair<bool, int>> lifeMarkers;
  std::vector<std::pair<Color, bool>> created;  // colour, at the local handle
  std::vector<GameObject> slidToCentre;
  std::vector<std::pair<GameObject, bool>> flown;
  GameObject queenCopy = 0;
  std::vector<GameObject> queenCopiesDestroyed;
  int foulBanners = 0, winShown = 0, strikerResets = 0, leftRoom = 0, inactivityShown = 0;
  bool canStrike = true, dataSent = true;
  float timeScale = 1.0f;
  std::map<bool, float> loader;
  // Shared by CreatePuckAtHandle and ReplaceRedWithCopy, so a new piece and a queen copy never get
  // the same handle.
  GameObject nextObject = 500;

  // Advances game time, running delayed calls as they fall due (also those they schedule).
  void Advance(float seconds) {
    // Fixed before the loop, because time itself jumps from call to call inside it.
    const float end = time + seconds;
    for (;;) {
      // min_element returns the first of equal elements and new calls are appended, so calls due
      // at the same moment run in the order they were queued.
      auto it = std::min_element(invokes.begin(), invokes.end(),
                                 [](const Call& a, const Call& b) { return a.due < b.due; });
      // A call due exactly at the end still runs: from time 0, Advance(2) includes one due at 2.
      if (it == invokes.end() || it->due > end) break;
      // Taken out of the list before it runs, since the call may queue another, and that push_back
      // could invalidate the iterator.
      Call c = std::move(*it);
      invokes.erase(it);
      // Delays queued inside the call count from its own due time. A 1 s call that queues another
      // 1 s call gives due times 1 and 2, and a single Advance(2) from 0 runs both.
      time = c.due;
      invoked.push_back(c.method);
      c.fn();
    }
    time = end;
  }
  bool Logged(const std::string& line) const { return std::count(log.begin(), log.end(), line) > 0; }
  int Played(const std::string& name) const { return static_cast<int>(std::count(sounds.begin(), sounds.end(), name)); }

  float Time() const override { return time; }
  float FixedTime() const override { return time; }
  float DeltaTime() const override { return delta; }
  void Invoke(const std::string& method, float seconds, std::function<void()> call) override {
    // Even a delay of zero never runs the call here; it waits for the next Advance, and Advance(0)
    // is enough.
    invokes.push_back({method, time + seconds, std::move(call)});
  }
  void Log(const std::string& line) override { log.push_back(line); }
  void PlaySound(const std::string& name) override { sounds.push_back(name); }
  void StopSound(const std::string& name) override { stopped.push_back(name); }
  void SetClockText(const std::string& text) override { clockText = text; }
  void SetFoulDetail(const std::string& text) override { foulDetail = text; }
  void SetScoreText(bool local, const std::string& text) override { score[local] = text; }
  void SetQueenRecoverText(bool local, const std::string& text) override { queenText[local] = text; }
  void ShowQueenBadge(bool local) override { ++queenBadge[local]; }
  void TriggerQueenAnimator(bool local) override { ++queenAnim[local]; }
  void TriggerFoulAnimator() override { ++foulBanners; }
  void LightLifeMarker(bool local, int index) override { lifeMarkers.push_back({local, index}); }
  GameObject CreatePuckAtHandle(Color color, bool local) override {
    created.push_back({color, local});
    return nextObject++;
  }
  void SlidePuckToCentre(GameObject piece) override { slidToCentre.push_back(piece); }
  void FlyPuckToScore(GameObject piece, bool ownerLocal) override { flown.push_back({piece, ownerLocal}); }
  // Only the latest copy is kept in queenCopy, while destroyed copies pile up in their own list.
  GameObject ReplaceRedWithCopy(GameObject, bool) override { return queenCopy = nextObject++; }
  void TintQueenCopyWhite(GameObject) override {}
  void DestroyQueenCopy(GameObject copy) override { queenCopiesDestroyed.push_back(copy); }
  void SetSliderEnabled(bool local, bool enabled) override { sliderEnabled[local] = enabled; }
  void MoveStrikerHandlerToCenter(bool local) override { ++handleToCentre[local]; }
  void MoveBackStriker(bool local) override { ++moveBack[local]; }
  void MoveStrikerIn(bool local) override { ++strikerIn[local]; }
  void MoveStrikerOut(bool local) override { ++strikerOut[local]; }
  void StrikerReset() override { ++strikerResets; }
  void SetCanStrike(bool v) override { canStrike = v; }
  void SetStrikerDataSent(bool v) override { dataSent = v; }
  void FillLoader(bool local, float amount) override { loader[local] = amount; }
  // to_string writes six decimals, so 0.8 is recorded as "move 0.800000".
  void StrikeMoveSocket(float posX) override { remote.push_back("move " + std::to_string(posX)); }
  void OpponentAngel(float, float, float) override { remote.push_back("angel"); }
  void OpponentAngelOff() override { remote.push_back("angel off"); }
  void OpponentForce(float, float, float) override { remote.push_back("force"); }
  void SetOpponentStrikerState(Vec3 p, Vec3 v, float w) override { strikerStates.push_back({p, v, w}); }
  void ArmOpponentStopCheck() override { ++armed; }
  void InterpolatePuck(GameObject piece, Vec3 p, Vec3 v) override { smoothed.push_back({piece, p, v}); }
  float PuckSpeed(GameObject piece) const override {
    // Uses find because [] would insert an entry, which a const method cannot do; a piece without
    // a set speed counts as at rest.
    auto it = speeds.find(piece);
    return it == speeds.end() ? 0.0f : it->second;
  }
  GameObject OpponentStrikerObject() const override { return 70; }
  void ShowPausePanel(bool shown) override { pausePanel = shown; }
  void WinUserShow() override { ++winShown; }

  struct StrikerState {
    Vec3 p, v;
    float w;
  };
  struct Smoothed {
    GameObject piece;
    Vec3 p, v;
  };
  std::vector<std::string> remote;
  std::vector<StrikerState> strikerStates;
  std::vector<Smoothed> smoothed;
  std::map<GameObject, float> speeds;
  int armed = 0;
  bool pausePanel = false;
  // Only recorded: Advance ignores the scale, so queued calls still fall due at a scale of 0.
  void SetTimeScale(float scale) override { timeScale = scale; }
  void LeaveRoom() override { ++leftRoom; }
  void ShowInactivityPanel() override { ++inactivityShown; }
};

}  // namespace carrom::test
