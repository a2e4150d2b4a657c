// Definitions of colliders: circles (pieces, strikers, pockets, touch areas) and edges (cushions).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/physics/Vec2.h"

namespace engine::physics {

struct Material {
  float friction = 0.2f;
  float restitution = 0.0f;
  float restitutionThreshold = 1.0f;  // impacts slower than this (units/s) do not bounce
  float density = 1.0f;               // mass per square world unit
};

struct CircleDef {
  float radius = 0.5f;
  Vec2 offset;                   // centre in the body's frame
  Material material;
  bool sensor = false;           // detects overlaps, pushes nothing
  bool enabled = true;           // a disabled collider takes part in nothing (probes included)
  bool swept = false;            // sensor only: also catches bodies that cross it within one step
  bool probeOnly = false;        // answers point probes only (a touch area): touches nothing
  std::uintptr_t userData = 0;
};

// A two-sided segment, or with more than two points a chain (closed when loop is set).
struct EdgeDef {
  std::vector<Vec2> points;
  bool loop = false;
  Material material;
  std::uintptr_t userData = 0;
};

}  // namespace engine::physics
