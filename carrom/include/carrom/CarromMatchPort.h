// What the match rules ask of the carrom screen: time, delayed calls, texts, sounds and motions.
#pragma once

#include <functional>
#include <string>

#include "carrom/CarromSocketManager.h"
#include "carrom/Puck.h"

namespace carrom {

// The rules of OfflineGameManager run headless against this; the screen implements it with its
// objects. "local" names the bottom (this phone's player) side, otherwise the top (remote) side.
class CarromMatchPort {
 public:
  virtual ~CarromMatchPort() = default;

  // Game time (scaled) and physics time, in seconds; the frame's scaled time step.
  virtual float Time() const = 0;
  virtual float FixedTime() const = 0;
  virtual float DeltaTime() const = 0;
  // A delayed call of a named method, in game time; it dies with the match screen.
  virtual void Invoke(const std::string& method, float seconds, std::function<void()> call) = 0;
  virtual void Log(const std::string& line) = 0;

  // Sounds of the carrom effect player.
  virtual void PlaySound(const std::string& name) = 0;
  virtual void StopSound(const std::string& name) = 0;

  // Texts and badges.
  virtual void SetClockText(const std::string& text) = 0;  // timerTxt
  virtual void SetFoulDetail(const std::string& text) = 0;
  virtual void SetScoreText(bool local, const std::string& text) = 0;
  virtual void SetQueenRecoverText(bool local, const std::string& text) = 0;
  virtual void ShowQueenBadge(bool local) = 0;
  virtual void TriggerQueenAnimator(bool local) = 0;  // shown, then "show"
  virtual void TriggerFoulAnimator() = 0;             // "foul"
  virtual void LightLifeMarker(bool local, int index) = 0;

  // Pieces. Created pieces start at the side's slider handle and slide to the board centre.
  virtual GameObject CreatePuckAtHandle(Color color, bool local) = 0;
  virtual void SlidePuckToCentre(GameObject piece) = 0;
  // The flight of a settled piece to its owner's colour icon; the piece then leaves the board.
  virtual void FlyPuckToScore(GameObject piece, bool ownerLocal) = 0;
  // The red leaves the board; its display copy flies beside the playing side's red marker.
  virtual GameObject ReplaceRedWithCopy(GameObject red, bool local) = 0;
  virtual void TintQueenCopyWhite(GameObject copy) = 0;
  virtual void DestroyQueenCopy(GameObject copy) = 0;

  // Sliders, strikers and the turn rings.
  virtual void SetSliderEnabled(bool local, bool enabled) = 0;
  virtual void MoveStrikerHandlerToCenter(bool local) = 0;
  virtual void MoveBackStriker(bool local) = 0;
  virtual void MoveStrikerIn(bool local) = 0;
  virtual void MoveStrikerOut(bool local) = 0;
  virtual void StrikerReset() = 0;                  // the local aim, with its aim-off message
  virtual void SetCanStrike(bool canStrike) = 0;    // the local striker
  virtual void SetStrikerDataSent(bool sent) = 0;   // the local striker's state streaming
  virtual void FillLoader(bool local, float amount) = 0;

  // The remote side. Slider and aim values come in the sender's frame (the receivers negate);
  // states are handed over already turned into our frame.
  virtual void StrikeMoveSocket(float posX) = 0;          // the remote slider glides there
  virtual void OpponentAngel(float x, float y, float z) = 0;
  virtual void OpponentAngelOff() = 0;
  virtual void OpponentForce(float x, float y, float z) = 0;
  virtual void SetOpponentStrikerState(Vec3 position, Vec3 velocity, float angularVelocity) = 0;
  virtual void ArmOpponentStopCheck() = 0;                // the remote striker waits for all-stopped
  // Two 0.1 s smoothing motions of a piece: to a position, and to a velocity with spin.
  virtual void InterpolatePuck(GameObject piece, Vec3 position, Vec3 velocityAndSpin) = 0;
  virtual float PuckSpeed(GameObject piece) const = 0;
  // A piece put where the shooter's board rested, still, at once (a pocket's drop point catches it).
  virtual void PlacePuckAtRest(GameObject piece, Vec3 position) { InterpolatePuck(piece, position, {}); }
  // The remote shot still settling here is settled now (a later shot of the same player came).
  virtual void CompleteRemoteShotNow() {}
  // Where a piece comes to rest: its place, or the end of the slide back it is making.
  virtual Vec3 RestingPosition(GameObject /*piece*/) const { return {}; }
  // Repairs of the board from the shooter's: a piece made at a place, still and solid; a piece
  // taken off for good.
  virtual GameObject CreatePuckAt(Color color, Vec3 position) {
    GameObject piece = CreatePuckAtHandle(color, true);
    PlacePuckAtRest(piece, position);
    return piece;
  }
  virtual void RemovePuck(GameObject piece) { FlyPuckToScore(piece, true); }
  virtual GameObject OpponentStrikerObject() const = 0;
  virtual void ShowPausePanel(bool shown) = 0;

  // Leaving and the end of the match.
  virtual void WinUserShow() = 0;  // homeButtonResultScreen and winScreen shown
  virtual void SetTimeScale(float scale) = 0;
  virtual void LeaveRoom() = 0;
  virtual void ShowInactivityPanel() = 0;
};

}  // namespace carrom
