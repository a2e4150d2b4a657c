// Building the board's bodies from the layout, and the physics side of a pocket catch.
#include "carrom/CarromBoard.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace carrom {

using engine::physics::BodyDef;
using engine::physics::CircleDef;
using engine::physics::EdgeDef;
using engine::physics::Touch;

// Builds the physics bodies of a board from its layout and keeps their ids: four cushions, the
// pockets, two strikers and the starting pieces. Pocket overlaps come back through
// OnPocketOverlap, which filters them with MainCollider before it calls the handler. Catch is the
// separate step that takes a body out of play. Pieces added later go into a list of their own, so
// the starting list keeps the opening set.
CarromBoard::CarromBoard(PhysicsWorld& world, CarromLayout layout) : world_(world), layout_(std::move(layout)) {
  const float h = layout_.halfSize;
  AddCushion({-h, -h}, {h, -h});
  AddCushion({h, -h}, {h, h});
  AddCushion({h, h}, {-h, h});
  AddCushion({-h, h}, {-h, -h});

  for (const PocketPlace& place : layout_.pockets) {
    BodyDef bd;
    bd.isStatic = true;
    bd.position = place.position;
    BoardPocket pocket{place.name, world_.CreateBody(bd), 0, place.position, place.dropPoint};
    CircleDef cd;
    cd.radius = layout_.pocketSensorRadius;
    cd.sensor = true;
    cd.swept = true;  // a fast piece must not jump over the hole between two steps
    pocket.collider = world_.AddCircle(pocket.body, cd);
    pockets_.push_back(pocket);
  }
  // Subscribing waits until pockets_ is full, and the lambda keeps an index instead of a
  // reference, because push_back may move the elements.
  for (std::size_t i = 0; i < pockets_.size(); ++i) {
    subscriptions_.push_back(world_.OnOverlap(pockets_[i].body, [this, i](const Touch& t) {
      OnPocketOverlap(pockets_[i], t);
    }));
  }

  auto makeStriker = [this](Vec2 at) {
    BoardStriker s;
    s.body = MakeDisc(layout_.striker, at, "Player", true, s.collider);
    CircleDef touch;
    touch.radius = layout_.strikerTouchRadius;
    touch.sensor = true;
    touch.probeOnly = true;
    s.touch = world_.AddCircle(s.body, touch);
    return s;
  };
  bottom_ = makeStriker(layout_.restPositionBottom);
  top_ = makeStriker(layout_.restPositionTop);

  for (const CarromCoin& coin : layout_.puckPositions) {
    BoardPiece p{0, 0, coin.color};
    p.body = MakeDisc(layout_.piece, coin.position, "Puck", false, p.collider);
    startPieces_.push_back(p);
  }
}

// A square test around the origin with its border included: for a halfSize of 2, (2, -2) is on the
// board and (2.1, 0) is off.
bool CarromBoard::OnBoard(Vec2 p) const {
  return std::abs(p.x) <= layout_.halfSize && std::abs(p.y) <= layout_.halfSize;
}

// Makes a body with one circle and hands the circle's id back through the reference. Density is
// mass divided by the circle's area, so the radius must not be 0: mass 5 with radius 0.5 has an
// area of 0.785 and gets a density of about 6.37.
BodyId CarromBoard::MakeDisc(const BodyTuning& t, Vec2 at, const std::string& tag, bool sensor,
                             ColliderId& circle) {
  BodyDef bd;
  bd.position = at;
  bd.linearDamping = t.linearDamping;
  bd.angularDamping = t.angularDamping;
  bd.bullet = t.bullet;
  bd.tag = tag;
  const BodyId body = world_.CreateBody(bd);
  CircleDef cd;
  cd.radius = t.radius;
  cd.sensor = sensor;
  cd.material.friction = t.friction;
  cd.material.restitution = t.restitution;
  cd.material.restitutionThreshold = t.restitutionThreshold;
  // The layout gives masses; the engine wants density.
  cd.material.density = t.mass / (std::numbers::pi_v<float> * t.radius * t.radius);
  circle = world_.AddCircle(body, cd);
  return body;
}

// Every side gets a static body of its own, which lets CarromScreen attach one BoardEdge to each
// cushion.
void CarromBoard::AddCushion(Vec2 a, Vec2 b) {
  BodyDef bd;
  bd.isStatic = true;
  const BodyId body = world_.CreateBody(bd);
  EdgeDef ed;
  ed.points = {a, b};
  ed.material.restitution = layout_.cushionRestitution;
  ed.material.friction = layout_.cushionFriction;
  ed.material.restitutionThreshold = layout_.cushionRestitutionThreshold;
  world_.AddEdge(body, ed);
  cushions_.push_back(body);
}

BoardPiece CarromBoard::AddPiece(Color color, Vec2 position) {
  BoardPiece p{0, 0, color};
  p.body = MakeDisc(layout_.piece, position, "Puck", false, p.collider);
  extraPieces_.push_back(p);
  return p;
}

void CarromBoard::RemovePiece(BodyId body) { world_.DestroyBody(body); }

// Strikers are looked up first, then starting pieces, then added ones. A body that this board did
// not make gives 0, which Catch uses to leave it alone.
ColliderId CarromBoard::MainCollider(BodyId body) const {
  if (body == bottom_.body) return bottom_.collider;
  if (body == top_.body) return top_.collider;
  for (const auto* list : {&startPieces_, &extraPieces_}) {
    auto it = std::find_if(list->begin(), list->end(), [body](const BoardPiece& p) { return p.body == body; });
    if (it != list->end()) return it->collider;
  }
  return 0;
}

void CarromBoard::OnPocketOverlap(const BoardPocket& pocket, const Touch& t) {
  const std::string& tag = world_.Tag(t.other);
  if (tag != "Puck" && tag != "Player") return;
  // Only the piece's own circle counts (not a striker's touch area), and only while it is solid:
  // a striker being placed is a sensor, and so is anything already caught.
  if (t.otherCollider != MainCollider(t.other) || world_.IsSensor(t.otherCollider)) return;
  if (pocketHandler_) pocketHandler_(pocket, t.other);
}

// The circle becomes a sensor first, so the body stops pushing others and OnPocketOverlap ignores
// it from here on. Velocity and spin are cleared before the body is frozen and moved to the drop
// point.
void CarromBoard::Catch(const BoardPocket& pocket, BodyId body) {
  const ColliderId circle = MainCollider(body);
  if (!circle) return;
  world_.SetSensor(circle, true);
  world_.SetVelocity(body, {});
  world_.SetAngularVelocity(body, 0.0f);
  world_.SetFrozen(body, true);
  world_.SetPosition(body, pocket.dropPoint);
  world_.SetEnabled(circle, false);
}

}  // namespace carrom
