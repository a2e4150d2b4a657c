// What the slider, the striker and the pockets ask of the screen they sit on: its world and
// board, object tints and places, sounds, and where their moves and shots are reported.
#pragma once

#include <string>

#include "carrom/CarromBoard.h"
#include "engine/physics/Subscription.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/Image.h"

namespace carrom {

// The carrom match implements it with its rules and messages; a single-player screen with its
// own. Every call is made on the main thread, from a behaviour's step.
class StrikerHost {
 public:
  virtual ~StrikerHost() = default;

  virtual PhysicsWorld& World() = 0;
  virtual CarromBoard& Board() = 0;
  virtual bool AudioEnabled() const = 0;
  virtual engine::GameObject* ObjectOf(BodyId body) const = 0;
  // Moves a body and its object together.
  virtual void Place(BodyId body, Vec2 position) = 0;
  virtual void SetTint(BodyId body, engine::ui::Color tint) = 0;
  virtual void PlayEffect(const std::string& name, float volume = 1.0f) = 0;
  virtual void StopSound(const std::string& name) = 0;
  virtual void Log(const std::string& line) = 0;
  // The colour a pocketed body takes.
  virtual engine::ui::Color PocketTint() const = 0;
  // Plays `sound` on every contact begin of the body, louder for harder hits, while *enabled
  // (which must outlive the subscription).
  engine::physics::Subscription ContactSound(BodyId body, std::string sound, const bool* enabled);

  // The local player may drag the slider / aim and shoot now.
  virtual bool SliderFree() const = 0;
  virtual bool PlayerTurn() const = 0;
  // The striker is the other phone's: it is only ever aimed from its messages.
  virtual bool IsRemoteStriker(BodyId striker) const = 0;

  // Reports of the local player's hands: the slider's new place, the aim while pulled and its
  // end, the shot about to go and gone with its velocity.
  virtual void SliderMoved(float /*x*/) {}
  virtual void AimMoved(float /*x*/, float /*y*/, float /*z*/) {}
  virtual void AimOff() {}
  virtual void ShotStarting(BodyId striker) = 0;
  virtual void ShotReleased(BodyId striker, Vec2 velocity) = 0;
  // A pocket caught the body (already frozen at its drop point and tinted).
  virtual void Pocketed(BodyId body) = 0;
};

}  // namespace carrom
