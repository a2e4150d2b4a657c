// What a body's listener learns about an overlap or a contact, seen from that body.
#pragma once

#include <functional>

#include "engine/physics/BodyDef.h"

namespace engine::physics {

struct Touch {
  BodyId self = 0;
  ColliderId selfCollider = 0;
  BodyId other = 0;
  ColliderId otherCollider = 0;
  // Contact begin: speed of the other body relative to this one at the contact point.
  // Overlap: relative speed of the two bodies' centres.
  float relativeSpeed = 0.0f;
};

using TouchHandler = std::function<void(const Touch&)>;

}  // namespace engine::physics
