// The physics world: owns every body and collider, runs fixed steps and reports overlaps and contacts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/BodyDef.h"
#include "engine/physics/ColliderDef.h"
#include "engine/physics/Subscription.h"
#include "engine/physics/Touch.h"
#include "engine/physics/Vec2.h"

namespace engine::physics {

struct WorldDef {
  Vec2 gravity;                 // zero for a board seen from above
  int velocityIterations = 8;
  int positionIterations = 3;
  bool allowSleep = true;       // sleeping is what brings a resting body to exactly zero speed
};

// Bodies and colliders are named by ids, never by the engine's own order of things.
// Everything runs on the main thread.
class PhysicsWorld {
 public:
  explicit PhysicsWorld(const WorldDef& def = {});
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Creation. Not during a step or its reports (asserts; returns 0 in release builds).
  BodyId CreateBody(const BodyDef& def);
  ColliderId AddCircle(BodyId body, const CircleDef& def);
  ColliderId AddEdge(BodyId body, const EdgeDef& def);

  // Changes. Called from inside a report they are queued and applied, in the order asked,
  // once every report of the step has been delivered; reads meanwhile show the old state.
  void DestroyBody(BodyId body);
  void SetPosition(BodyId body, Vec2 position);  // wakes the body
  void SetVelocity(BodyId body, Vec2 velocity);
  void SetAngularVelocity(BodyId body, float radiansPerSecond);
  void SetKinematic(BodyId body, bool kinematic);
  void SetFrozen(BodyId body, bool frozen);      // frozen: held in place, velocity zero
  void SetSensor(ColliderId collider, bool sensor);
  void SetEnabled(ColliderId collider, bool enabled);

  // Reads. An unknown id reads as zero, false or empty.
  bool Exists(BodyId body) const;
  Vec2 Position(BodyId body) const;
  float Angle(BodyId body) const;
  Vec2 Velocity(BodyId body) const;
  float AngularVelocity(BodyId body) const;
  float Speed(BodyId body) const;
  float Mass(BodyId body) const;
  bool IsAwake(BodyId body) const;
  bool IsKinematic(BodyId body) const;
  bool IsFrozen(BodyId body) const;
  const std::string& Tag(BodyId body) const;
  std::uintptr_t UserData(BodyId body) const;
  std::vector<ColliderId> Colliders(BodyId body) const;
  BodyId BodyOf(ColliderId collider) const;
  bool IsSensor(ColliderId collider) const;
  bool IsEnabled(ColliderId collider) const;
  std::uintptr_t ColliderUserData(ColliderId collider) const;
  std::size_t BodyCount() const;

  // Enabled colliders (solid or sensor) that contain the point, in creation order.
  std::vector<ColliderId> ProbePoint(Vec2 point) const;

  // Overlaps: after every step, each pair of enabled colliders that overlap while one of them is
  // a sensor, and each body that crossed a swept sensor during the step. Delivered to both bodies.
  Subscription OnOverlap(BodyId body, TouchHandler handler);
  // Contact begin between two solid colliders, with the relative speed at the contact point.
  Subscription OnContactBegin(BodyId body, TouchHandler handler);

  // One fixed step of dt seconds, then the reports, then the queued changes.
  // Not from inside a report.
  void Step(float dt);
  bool InStep() const;

 private:
  friend struct PhysicsWorldNative;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::physics
