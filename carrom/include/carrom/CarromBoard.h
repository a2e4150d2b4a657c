// The board in the physics world: pieces, the two strikers, cushions and pockets, built from a layout.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "carrom/CarromLayout.h"
#include "engine/physics/PhysicsWorld.h"

namespace carrom {

using engine::physics::BodyId;
using engine::physics::ColliderId;
using engine::physics::PhysicsWorld;

struct BoardPiece {
  BodyId body = 0;
  ColliderId collider = 0;  // its circle shape
  Color color = Color::BLACK;
};

struct BoardStriker {
  BodyId body = 0;
  ColliderId collider = 0;  // its circle shape
  ColliderId touch = 0;     // the touch area the finger grabs; answers probes only
};

struct BoardPocket {
  std::string name;
  BodyId body = 0;
  ColliderId collider = 0;
  Vec2 position;
  Vec2 dropPoint;
};

class CarromBoard {
 public:
  // Builds cushions, pockets, both strikers (at their rest places, sensors) and the start layout.
  // Not during a physics step.
  CarromBoard(PhysicsWorld& world, CarromLayout layout);
  CarromBoard(const CarromBoard&) = delete;
  CarromBoard& operator=(const CarromBoard&) = delete;

  PhysicsWorld& World() { return world_; }
  const CarromLayout& Layout() const { return layout_; }
  float BoardLength() const { return 2.0f * layout_.halfSize; }
  // True when a point is on the playing surface (cushions included).
  bool OnBoard(Vec2 p) const;

  // The pieces made from the start layout, in layout order.
  const std::vector<BoardPiece>& StartPieces() const { return startPieces_; }
  // A new solid piece (penalty piece, returned red). Not during a physics step.
  BoardPiece AddPiece(Color color, Vec2 position);
  // Takes a piece's body out of the world; queued when asked inside a report.
  void RemovePiece(BodyId body);

  // Bottom (local) and top (remote) striker.
  const BoardStriker& BottomStriker() const { return bottom_; }
  const BoardStriker& TopStriker() const { return top_; }
  const std::vector<BoardPocket>& Pockets() const { return pockets_; }
  const std::vector<BodyId>& Cushions() const { return cushions_; }

  // The circle shape of a piece or striker body, 0 for anything else.
  ColliderId MainCollider(BodyId body) const;

  // Pocket overlaps of solid pieces and strikers. The handler decides; Catch does the physics part.
  using PocketHandler = std::function<void(const BoardPocket& pocket, BodyId body)>;
  void SetPocketHandler(PocketHandler handler) { pocketHandler_ = std::move(handler); }
  // Caught: shape made a sensor and switched off, velocity zero, frozen at the drop point.
  void Catch(const BoardPocket& pocket, BodyId body);

 private:
  BodyId MakeDisc(const BodyTuning& t, Vec2 at, const std::string& tag, bool sensor, ColliderId& circle);
  void AddCushion(Vec2 a, Vec2 b);
  void OnPocketOverlap(const BoardPocket& pocket, const engine::physics::Touch& t);

  PhysicsWorld& world_;
  CarromLayout layout_;
  std::vector<BoardPiece> startPieces_;
  std::vector<BoardPiece> extraPieces_;
  BoardStriker bottom_;
  BoardStriker top_;
  std::vector<BoardPocket> pockets_;
  std::vector<BodyId> cushions_;
  PocketHandler pocketHandler_;
  std::vector<engine::physics::Subscription> subscriptions_;
};

}  // namespace carrom
