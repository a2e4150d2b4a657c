// The Box2D world under a PhysicsWorld, read-only: for the benchmark that steps a bare copy of
// it beside ours. Not for game code, which names bodies by ids only.
#pragma once

class b2World;

namespace engine::physics {

class PhysicsWorld;

struct PhysicsWorldNative {
  static const b2World& Of(const PhysicsWorld& world);
};

}  // namespace engine::physics
