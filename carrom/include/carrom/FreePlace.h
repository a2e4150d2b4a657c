// Where a piece put back on the board goes: the centre when it is free, else the nearest place
// around it that no piece covers.
#pragma once

#include <vector>

#include "engine/physics/Vec2.h"

namespace carrom {

using engine::physics::Vec2;

// No side effects. The first place, nearest to `centre` first, where a disc of `radius` keeps
// clear of every disc of `radius` at `taken`: the centre itself, then rings an eighth of a piece
// apart, each walked anticlockwise from the +x side. Only places within `reach` of the centre
// (in x and in y) count; `centre` when none is free there.
Vec2 NearestFreePlace(Vec2 centre, float radius, const std::vector<Vec2>& taken, float reach);

}  // namespace carrom
