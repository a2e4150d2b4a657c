// Definition of a body: everything needed to create one through PhysicsWorld::CreateBody.
#pragma once

#include <cstdint>
#include <string>

#include "engine/physics/Vec2.h"

namespace engine::physics {

using BodyId = std::uint32_t;      // 0 is never a body
using ColliderId = std::uint32_t;  // 0 is never a collider

struct BodyDef {
  Vec2 position;                 // world units
  float angle = 0.0f;            // radians
  Vec2 velocity;                 // world units per second
  float angularVelocity = 0.0f;  // radians per second
  bool isStatic = false;         // never moves (board edges, pockets)
  bool kinematic = false;        // moved only by its velocity, pushes but is not pushed
  bool frozen = false;           // position held on both axes, velocity zero
  float linearDamping = 0.0f;
  float angularDamping = 0.0f;
  bool bullet = false;           // continuous collision against other moving bodies
  bool allowSleep = true;
  std::string tag;               // "Puck", "Player" or empty
  std::uintptr_t userData = 0;   // owner's handle, returned as is
};

}  // namespace engine::physics
