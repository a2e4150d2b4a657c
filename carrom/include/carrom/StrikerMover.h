// The slider along a base line: drag to place the striker, return slide, mirrored remote moves.
#pragma once

#include <string>

#include "carrom/CarromBoard.h"
#include "carrom/StrikerHost.h"
#include "engine/ui/Node.h"
#include "engine/runtime/Behaviour.h"

namespace carrom {

class StrikerMover : public engine::Behaviour {
 public:
  static constexpr int MOVE_STRIKER = 101;
  static constexpr float InterpolationFactor = 10.0f;

  StrikerMover(StrikerHost& screen, SliderTrack track);

  Vec2 leftEnd;
  Vec2 rightEnd;
  Vec2 strikerPosition;
  Vec2 end;                           // target of the return slide
  ColliderId strikerCollider = 0;     // the bound striker's touch area
  ColliderId scollider = 0;           // the bound striker's circle shape
  BodyId striker = 0;
  BodyId OponStriker = 0;             // moved when mirroring the remote slider
  bool isDragging = false;
  Vec2 lastMovement;
  bool animateStriker = false;
  float animateStrikerDuration = 0.0f;
  float animateStrikerEndDuration = 1.0f;
  Vec2 beforeVector;
  Vec2 targetPosition;
  bool receivedNewPosition = false;
  bool dragSoundPlaying = false;

  // The handle's own place and touch area (a probe-only circle).
  BodyId handleBody = 0;
  ColliderId handleCollider = 0;
  Vec2 HandlePosition() const;

  void SetStriker(BodyId boundStriker, int strikerIndex);
  void SocketReviceStrikeMove(float posX);
  // Starts the handle's return slide to the middle of its track.
  void StartReturn();

  void Awake() override;
  void FixedUpdate() override;

 private:
  void MoveHandle(Vec2 p);
  StrikerHost& screen_;
};

}  // namespace carrom
