// The physics world over Box2D: id bookkeeping, report collection and the queue of changes.
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldNative.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cassert>
#include <functional>
#include <map>
#include <utility>

namespace engine::physics {
namespace {

// Keeps a record per body and collider, keyed by id, beside the Box2D objects, whose user data
// carries the same id back. Step saves each body's start transform and runs Box2D, whose callbacks
// fill touching, begins and waypoints; Report then turns these into listener calls. Meanwhile the
// world counts as locked: creation is refused and setters wait in pending until the reports are
// done. The two maps and touching must agree, since Report looks ids up with at(), which throws
// for a missing one.
b2Vec2 ToB2(Vec2 v) { return {v.x, v.y}; }
Vec2 FromB2(const b2Vec2& v) { return {v.x, v.y}; }

// Closest approach of the segment a-b to point c, squared.
float SegmentDistanceSquared(Vec2 a, Vec2 b, Vec2 c) {
  const Vec2 ab = b - a;
  const float len2 = ab.LengthSquared();
  float t = 0.0f;
  // t is the place of the closest point along a-b, clamped to the ends. For a (0,0), b (10,0), c
  // (4,3) it is 40 / 100 = 0.4, so the closest point is (4,0) and the result 9. A segment of zero
  // length keeps t at 0 and avoids dividing by zero.
  if (len2 > 0.0f) t = std::clamp(((c.x - a.x) * ab.x + (c.y - a.y) * ab.y) / len2, 0.0f, 1.0f);
  return (a + ab * t - c).LengthSquared();
}

using Pair = std::pair<ColliderId, ColliderId>;  // lower id first
// One key for both orders: (7,3) and (3,7) give {3,7}, so it does not matter which fixture Box2D
// names first.
Pair MakePair(ColliderId a, ColliderId b) { return a < b ? Pair{a, b} : Pair{b, a}; }

constexpr std::uint16_t kAllBits = 0xFFFF;

}  // namespace

struct PhysicsWorld::Impl : b2ContactListener {
  // Shared between a body's list and the snapshot being delivered; clearing alive silences it in
  // both at once.
  struct Listener {
    TouchHandler fn;
    bool alive = true;
  };
  using ListenerList = std::vector<std::shared_ptr<Listener>>;

  struct ColliderRec {
    b2Fixture* fixture = nullptr;
    BodyId body = 0;
    bool sensor = false;
    bool enabled = true;
    bool swept = false;
    bool probeOnly = false;
    bool circle = false;
    float radius = 0.0f;
    Vec2 offset;
    std::uintptr_t userData = 0;
  };

  struct BodyRec {
    b2Body* body = nullptr;
    bool isStatic = false;
    bool kinematic = false;
    bool frozen = false;
    std::string tag;
    std::uintptr_t userData = 0;
    std::vector<ColliderId> colliders;
    b2Transform before;  // transform at the start of the current step, for the swept test
    // Where the body was at contacts inside the step (a bounce within a step bends its path).
    std::vector<b2Transform> waypoints;
    ListenerList overlap;
    ListenerList begin;
  };

  struct BeginEvent {
    ColliderId a, b;
    float relativeSpeed;
  };

  explicit Impl(const WorldDef& def) : world(ToB2(def.gravity)), worldDef(def) {
    // Box2D keeps this raw pointer, so the Impl must stay at one address; PhysicsWorld holds it by
    // unique_ptr and cannot be copied.
    world.SetContactListener(this);
    world.SetAllowSleeping(def.allowSleep);
  }

  b2World world;
  WorldDef worldDef;
  std::map<BodyId, BodyRec> bodies;
  std::map<ColliderId, ColliderRec> colliders;
  std::map<Pair, int> touching;  // count: a chain touches through several child contacts
  // Filled by BeginContact during the step and emptied by Report.
  std::vector<BeginEvent> begins;
  std::vector<std::function<void()>> pending;
  BodyId nextBody = 1;
  ColliderId nextCollider = 1;
  // Set while handlers run, when Box2D itself is no longer locked.
  bool reporting = false;
  static const std::string kEmpty;

  // Covers both the Box2D step and the reports after it, so handlers cannot alter what is being
  // walked.
  bool Locked() const { return world.IsLocked() || reporting; }

  BodyRec* FindBody(BodyId id) {
    auto it = bodies.find(id);
    return it == bodies.end() ? nullptr : &it->second;
  }
  const BodyRec* FindBody(BodyId id) const {
    auto it = bodies.find(id);
    return it == bodies.end() ? nullptr : &it->second;
  }
  ColliderRec* FindCollider(ColliderId id) {
    auto it = colliders.find(id);
    return it == colliders.end() ? nullptr : &it->second;
  }
  const ColliderRec* FindCollider(ColliderId id) const {
    auto it = colliders.find(id);
    return it == colliders.end() ? nullptr : &it->second;
  }

  // Relies on Register having stored the id in the fixture's user data.
  static ColliderId IdOf(b2Fixture* f) { return static_cast<ColliderId>(f->GetUserData().pointer); }

  // Runs now, or after the reports when asked from inside a step or a report.
  void Change(std::function<void()> fn) {
    if (Locked()) {
      pending.push_back(std::move(fn));
    } else {
      fn();
    }
  }

  // Derives the Box2D type from the record's flags: static or frozen wins over kinematic, and
  // dynamic is what remains. The flags themselves are kept, so a kinematic body that is frozen and
  // then released becomes kinematic again.
  void ApplyType(BodyRec& rec) {
    b2BodyType type = b2_dynamicBody;
    if (rec.isStatic || rec.frozen) {
      type = b2_staticBody;
    } else if (rec.kinematic) {
      type = b2_kinematicBody;
    }
    if (rec.body->GetType() != type) rec.body->SetType(type);
    if (rec.frozen) {
      rec.body->SetLinearVelocity(b2Vec2_zero);
      rec.body->SetAngularVelocity(0.0f);
    }
  }

  // Two fixtures collide when each one's mask includes the other's category. Zero bits on both
  // sides rule out contacts with everything, yet the fixture stays in the broad phase, where
  // ProbePoint can still find a probe-only collider.
  void ApplyFilter(ColliderRec& rec) {
    b2Filter filter;
    const bool touches = rec.enabled && !rec.probeOnly;
    filter.categoryBits = touches ? 0x0001 : 0;
    filter.maskBits = touches ? kAllBits : 0;
    rec.fixture->SetFilterData(filter);
  }

  // Ties a new fixture to its id in all three places: the fixture's user data, the collider map
  // and the body's list. The filter comes last because it reads the stored record. The body must
  // already exist, as bodies[body] would otherwise insert an empty record.
  ColliderId Register(BodyId body, b2Fixture* fixture, ColliderRec rec) {
    const ColliderId id = nextCollider++;
    fixture->GetUserData().pointer = id;
    rec.fixture = fixture;
    rec.body = body;
    colliders[id] = rec;
    bodies[body].colliders.push_back(id);
    ApplyFilter(colliders[id]);
    return id;
  }

  // Saves a moving body's transform at a contact inside the step, giving CollectSwept the corners
  // of its path. Calls outside a step are ignored, as are static bodies, which have no path.
  void NoteWaypoint(b2Body* body) {
    if (!world.IsLocked() || body->GetType() == b2_staticBody) return;
    auto* rec = FindBody(static_cast<BodyId>(body->GetUserData().pointer));
    if (!rec) return;
    const b2Transform& xf = body->GetTransform();
    // Several contacts at the same position add a single point.
    if (!rec->waypoints.empty() && rec->waypoints.back().p == xf.p) return;
    rec->waypoints.push_back(xf);
  }

  // b2ContactListener: only bookkeeping here; handlers run after the step.
  void PreSolve(b2Contact* c, const b2Manifold*) override {
    NoteWaypoint(c->GetFixtureA()->GetBody());
    NoteWaypoint(c->GetFixtureB()->GetBody());
  }

  // Counts the pair, sensors included, and for two solid colliders also queues a begin event. The
  // speed is read here, before the solver answers this contact, so it is the speed of approach and
  // not of the bounce.
  void BeginContact(b2Contact* c) override {
    const ColliderId a = IdOf(c->GetFixtureA());
    const ColliderId b = IdOf(c->GetFixtureB());
    // A circle across a joint of a chain raises the count to 2; leaving one segment brings it to 1
    // and the pair stays until the other ends.
    ++touching[MakePair(a, b)];
    if (c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor()) return;
    NoteWaypoint(c->GetFixtureA()->GetBody());
    NoteWaypoint(c->GetFixtureB()->GetBody());
    b2WorldManifold wm;
    c->GetWorldManifold(&wm);
    const int points = c->GetManifold()->pointCount;
    b2Vec2 p = c->GetFixtureA()->GetBody()->GetWorldCenter();
    // Without a manifold point the centre of mass of A's body serves as the point.
    if (points > 0) p = wm.points[0];
    // Velocity at the point includes spin, so a turning body can hit with speed even when its
    // centre rests.
    const b2Vec2 va = c->GetFixtureA()->GetBody()->GetLinearVelocityFromWorldPoint(p);
    const b2Vec2 vb = c->GetFixtureB()->GetBody()->GetLinearVelocityFromWorldPoint(p);
    // Each child contact adds its own event, so starting to touch two chain segments gives two.
    begins.push_back({a, b, (vb - va).Length()});
  }

  void EndContact(b2Contact* c) override {
    auto it = touching.find(MakePair(IdOf(c->GetFixtureA()), IdOf(c->GetFixtureB())));
    if (it != touching.end() && --it->second <= 0) touching.erase(it);
  }

  // The swept test: bodies whose circle passed through an enabled swept sensor during the step.
  void CollectSwept(std::vector<Pair>& out) const {
    for (const auto& [sid, sensor] : colliders) {
      // Only circular sensors can be swept, as the test works with a radius.
      if (!sensor.swept || !sensor.sensor || !sensor.enabled || !sensor.circle) continue;
      const BodyRec& sbody = bodies.at(sensor.body);
      // The sensor is taken at its place after the step; its own motion during the step is not
      // traced.
      const Vec2 centre = FromB2(b2Mul(sbody.body->GetTransform(), ToB2(sensor.offset)));
      for (const auto& [bid, rec] : bodies) {
        // Frozen bodies are static in Box2D and are skipped here too.
        if (bid == sensor.body || rec.body->GetType() == b2_staticBody) continue;
        for (ColliderId cid : rec.colliders) {
          const ColliderRec& col = colliders.at(cid);
          if (!col.circle || col.sensor || !col.enabled || col.probeOnly) continue;
          const Pair pair = MakePair(sid, cid);
          if (touching.count(pair)) continue;  // reported as an overlap already
          // The circles meet when the centres come closer than the sum of radii. With radii 1 and
          // 0.5, a path passing 1 unit from the centre counts, since 1 < 2.25.
          const float reach = sensor.radius + col.radius;
          Vec2 from = FromB2(b2Mul(rec.before, ToB2(col.offset)));
          // Tests one leg of the path and moves from to its end, so the legs must be taken in
          // order: start, waypoints, final transform.
          auto crosses = [&](const b2Transform& xf) {
            const Vec2 to = FromB2(b2Mul(xf, ToB2(col.offset)));
            const bool hit = SegmentDistanceSquared(from, to, centre) < reach * reach;
            from = to;
            return hit;
          };
          bool hit = false;
          for (const b2Transform& xf : rec.waypoints) hit = hit || crosses(xf);
          hit = hit || crosses(rec.body->GetTransform());
          if (hit) out.push_back(pair);
        }
      }
    }
  }

  // The undo holds a weak pointer and no list or body, so a Subscription may outlive both. It only
  // clears alive; Deliver removes the entry later.
  static Subscription Listen(ListenerList* list, TouchHandler handler) {
    auto entry = std::make_shared<Listener>();
    entry->fn = std::move(handler);
    list->push_back(entry);
    return Subscription([weak = std::weak_ptr(entry)] {
      if (auto e = weak.lock()) e->alive = false;
    });
  }

  void Deliver(ListenerList& list, const Touch& t) {
    std::erase_if(list, [](const auto& l) { return !l->alive; });
    // Handlers may subscribe and so grow the list while it is walked. A handler added now first
    // runs at the next delivery, which may belong to the same report.
    const ListenerList snapshot = list;
    for (const auto& l : snapshot) {
      // Checked again, since an earlier handler in this snapshot may have dropped this one.
      if (l->alive) l->fn(t);
    }
  }

  // Builds the touch once from each side: for pair (3,7) the owner of 3 gets selfCollider 3 and
  // the owner of 7 gets selfCollider 7, both with the same speed.
  void DeliverPair(ColliderId a, ColliderId b, float relSpeed, bool overlap) {
    const ColliderRec& ca = colliders.at(a);
    const ColliderRec& cb = colliders.at(b);
    const Touch ta{ca.body, a, cb.body, b, relSpeed};
    const Touch tb{cb.body, b, ca.body, a, relSpeed};
    // The list is looked up again each time: a handler may subscribe meanwhile.
    if (auto* body = FindBody(ca.body)) Deliver(overlap ? body->overlap : body->begin, ta);
    if (auto* body = FindBody(cb.body)) Deliver(overlap ? body->overlap : body->begin, tb);
  }

  // Velocities after the step, unlike the approach speed of a begin event.
  float CentreSpeed(ColliderId a, ColliderId b) const {
    const b2Body* ba = bodies.at(colliders.at(a).body).body;
    const b2Body* bb = bodies.at(colliders.at(b).body).body;
    return (bb->GetLinearVelocity() - ba->GetLinearVelocity()).Length();
  }

  // Gathers first and delivers afterwards: contact begins in the order they happened, then
  // overlaps, with swept crossings last. Queued changes run only once reporting is false, for
  // otherwise Change would put them back in the queue.
  void Report() {
    std::vector<Pair> overlaps;
    for (const auto& [pair, count] : touching) {
      const ColliderRec& a = colliders.at(pair.first);
      const ColliderRec& b = colliders.at(pair.second);
      // The record's flags decide here, so an overlap is reported again after every step for as
      // long as the pair stays in touching.
      if (a.enabled && b.enabled && (a.sensor || b.sensor)) overlaps.push_back(pair);
    }
    CollectSwept(overlaps);
    std::vector<BeginEvent> contactBegins;
    contactBegins.swap(begins);

    reporting = true;
    for (const auto& e : contactBegins) {
      if (colliders.count(e.a) && colliders.count(e.b)) DeliverPair(e.a, e.b, e.relativeSpeed, false);
    }
    for (const auto& [a, b] : overlaps) DeliverPair(a, b, CentreSpeed(a, b), true);
    reporting = false;

    // Changes asked during the reports; a change may queue nothing further since we are unlocked.
    std::vector<std::function<void()>> work;
    work.swap(pending);
    for (auto& fn : work) fn();
  }

  // Removes a body with its colliders and contacts; an unknown id is ignored, so queuing the same
  // destruction twice is harmless.
  void Destroy(BodyId id) {
    auto it = bodies.find(id);
    if (it == bodies.end()) return;
    for (ColliderId cid : it->second.colliders) {
      colliders.erase(cid);
    }
    // EndContact reads ids from the fixtures, so it still works although the collider records are
    // already gone.
    world.DestroyBody(it->second.body);  // ends its contacts through EndContact
    // No pair may outlive its colliders, because Report looks both up with at().
    std::erase_if(touching, [this](const auto& kv) {
      return !colliders.count(kv.first.first) || !colliders.count(kv.first.second);
    });
    bodies.erase(it);
  }
};

const std::string PhysicsWorld::Impl::kEmpty;

PhysicsWorld::PhysicsWorld(const WorldDef& def) : impl_(std::make_unique<Impl>(def)) {}
PhysicsWorld::~PhysicsWorld() = default;

BodyId PhysicsWorld::CreateBody(const BodyDef& def) {
  assert(!impl_->Locked() && "CreateBody during a step");
  if (impl_->Locked()) return 0;
  b2BodyDef bd;
  bd.position = ToB2(def.position);
  bd.angle = def.angle;
  bd.linearVelocity = ToB2(def.velocity);
  bd.angularVelocity = def.angularVelocity;
  bd.linearDamping = def.linearDamping;
  bd.angularDamping = def.angularDamping;
  bd.bullet = def.bullet;
  bd.allowSleep = def.allowSleep;
  // Kinematic and frozen are applied by ApplyType below, once the record holds the body.
  bd.type = def.isStatic ? b2_staticBody : b2_dynamicBody;
  // Ids count up from 1, which leaves 0 to mean failure.
  const BodyId id = impl_->nextBody++;
  bd.userData.pointer = id;
  Impl::BodyRec rec;
  rec.body = impl_->world.CreateBody(&bd);
  rec.isStatic = def.isStatic;
  rec.kinematic = def.kinematic;
  rec.frozen = def.frozen;
  rec.tag = def.tag;
  rec.userData = def.userData;
  rec.before = rec.body->GetTransform();
  auto& stored = impl_->bodies[id] = std::move(rec);
  // A body created frozen loses the velocity given in its definition here.
  impl_->ApplyType(stored);
  return id;
}

// Returns 0 for an unknown body or a radius that is not positive. The mass follows from density
// and area: radius 0.5 at density 1 adds about 0.785, and a sensor with density adds mass as well.
ColliderId PhysicsWorld::AddCircle(BodyId body, const CircleDef& def) {
  assert(!impl_->Locked() && "AddCircle during a step");
  auto* rec = impl_->FindBody(body);
  assert(rec && def.radius > 0.0f);
  if (impl_->Locked() || !rec || def.radius <= 0.0f) return 0;
  b2CircleShape shape;
  shape.m_radius = def.radius;
  shape.m_p = ToB2(def.offset);
  b2FixtureDef fd;
  fd.shape = &shape;
  fd.friction = def.material.friction;
  fd.restitution = def.material.restitution;
  fd.restitutionThreshold = def.material.restitutionThreshold;
  fd.density = def.material.density;
  fd.isSensor = def.sensor;
  Impl::ColliderRec c;
  c.sensor = def.sensor;
  c.enabled = def.enabled;
  c.swept = def.swept;
  c.probeOnly = def.probeOnly;
  c.circle = true;
  c.radius = def.radius;
  c.offset = def.offset;
  c.userData = def.userData;
  // CreateFixture clones the shape, so the local one may go out of scope.
  return impl_->Register(body, rec->body->CreateFixture(&fd), c);
}

// Two points make a two-sided segment; more make a chain, which in Box2D collides on one side
// only, chosen by the order of the points. A loop needs at least three points, and the closing
// edge is added by CreateLoop.
ColliderId PhysicsWorld::AddEdge(BodyId body, const EdgeDef& def) {
  assert(!impl_->Locked() && "AddEdge during a step");
  auto* rec = impl_->FindBody(body);
  const std::size_t n = def.points.size();
  assert(rec && n >= 2 && (!def.loop || n >= 3));
  if (impl_->Locked() || !rec || n < 2 || (def.loop && n < 3)) return 0;
  std::vector<b2Vec2> pts;
  for (Vec2 p : def.points) pts.push_back(ToB2(p));
  // Both shapes are declared outside the branches because fd.shape must still point to a live one
  // at CreateFixture.
  b2EdgeShape edge;
  b2ChainShape chain;
  b2FixtureDef fd;
  if (n == 2 && !def.loop) {
    edge.SetTwoSided(pts[0], pts[1]);
    fd.shape = &edge;
  } else if (def.loop) {
    chain.CreateLoop(pts.data(), static_cast<int>(n));
    fd.shape = &chain;
  } else {
    // Ghost vertices extend the ends straight on, so a body sliding off an end does not snag.
    const b2Vec2 prev = pts[0] + (pts[0] - pts[1]);
    // For points (0,0), (1,0), (3,0) the ghosts are (-1,0) and (5,0).
    const b2Vec2 next = pts[n - 1] + (pts[n - 1] - pts[n - 2]);
    chain.CreateChain(pts.data(), static_cast<int>(n), prev, next);
    fd.shape = &chain;
  }
  fd.friction = def.material.friction;
  fd.restitution = def.material.restitution;
  fd.restitutionThreshold = def.material.restitutionThreshold;
  fd.density = 0.0f;
  Impl::ColliderRec c;
  c.userData = def.userData;
  return impl_->Register(body, rec->body->CreateFixture(&fd), c);
}

void PhysicsWorld::DestroyBody(BodyId body) {
  // The id is captured instead of the record, since an earlier change in the queue may destroy the
  // body first. The other setters look their target up again for the same reason.
  impl_->Change([this, body] { impl_->Destroy(body); });
}

// Moves the body at once and keeps its angle. This is applied between steps, so the next Step
// starts its swept path at the new place and the jump itself crosses no sensor.
void PhysicsWorld::SetPosition(BodyId body, Vec2 position) {
  impl_->Change([this, body, position] {
    if (auto* rec = impl_->FindBody(body)) {
      rec->body->SetTransform(ToB2(position), rec->body->GetAngle());
      rec->body->SetAwake(true);
    }
  });
}

void PhysicsWorld::SetVelocity(BodyId body, Vec2 velocity) {
  impl_->Change([this, body, velocity] {
    if (auto* rec = impl_->FindBody(body)) {
      // Tested when the change is applied: releasing a body and then setting its velocity inside
      // one handler works, while the reverse order loses the velocity.
      if (rec->frozen) return;
      rec->body->SetLinearVelocity(ToB2(velocity));
    }
  });
}

void PhysicsWorld::SetAngularVelocity(BodyId body, float w) {
  impl_->Change([this, body, w] {
    if (auto* rec = impl_->FindBody(body)) {
      if (rec->frozen) return;
      rec->body->SetAngularVelocity(w);
    }
  });
}

// On a frozen or static body only the flag changes; for a frozen one it takes effect on release.
void PhysicsWorld::SetKinematic(BodyId body, bool kinematic) {
  impl_->Change([this, body, kinematic] {
    if (auto* rec = impl_->FindBody(body)) {
      rec->kinematic = kinematic;
      impl_->ApplyType(*rec);
    }
  });
}

// The velocity is not saved, so a released body starts from rest.
void PhysicsWorld::SetFrozen(BodyId body, bool frozen) {
  impl_->Change([this, body, frozen] {
    if (auto* rec = impl_->FindBody(body)) {
      rec->frozen = frozen;
      impl_->ApplyType(*rec);
    }
  });
}

// The record and the fixture must change together: Report and CollectSwept read the record, while
// BeginContact and the solver read the fixture.
void PhysicsWorld::SetSensor(ColliderId collider, bool sensor) {
  impl_->Change([this, collider, sensor] {
    if (auto* rec = impl_->FindCollider(collider)) {
      rec->sensor = sensor;
      rec->fixture->SetSensor(sensor);
    }
  });
}

void PhysicsWorld::SetEnabled(ColliderId collider, bool enabled) {
  impl_->Change([this, collider, enabled] {
    if (auto* rec = impl_->FindCollider(collider)) {
      // Stops a repeated call from refiltering contacts and waking the body for nothing.
      if (rec->enabled == enabled) return;
      rec->enabled = enabled;
      impl_->ApplyFilter(*rec);
      // Box2D does not update contacts while both bodies sleep, so a resting body could otherwise
      // miss the change.
      if (enabled) rec->fixture->GetBody()->SetAwake(true);
    }
  });
}

bool PhysicsWorld::Exists(BodyId body) const { return impl_->FindBody(body) != nullptr; }

// The body's origin, which differs from its centre of mass when colliders are offset.
Vec2 PhysicsWorld::Position(BodyId body) const {
  const auto* rec = impl_->FindBody(body);
  return rec ? FromB2(rec->body->GetPosition()) : Vec2{};
}

float PhysicsWorld::Angle(BodyId body) const {
  const auto* rec = impl_->FindBody(body);
  return rec ? rec->body->GetAngle() : 0.0f;
}

Vec2 PhysicsWorld::Velocity(BodyId body) const {
  const auto* rec = impl_->FindBody(body);
  return rec ? FromB2(rec->body->GetLinearVelocity()) : Vec2{};
}

float PhysicsWorld::AngularVelocity(BodyId body) const {
  const auto* rec = impl_->FindBody(body);
  return rec ? rec->body->GetAngularVelocity() : 0.0f;
}

float PhysicsWorld::Speed(BodyId body) const { return Velocity(body).Length(); }

// Box2D gives static and kinematic bodies no mass, so a frozen body reads 0 until released.
float PhysicsWorld::Mass(BodyId body) const {
  const auto* rec = impl_->FindBody(body);
  return rec ? rec->body->GetMass() : 0.0f;
}

bool PhysicsWorld::IsAwake(BodyId body) const {
  const auto* rec = impl_->FindBody(body);
  return rec && rec->body->IsAwake();
}

// Reads the flag and not the Box2D type, so it stays true while the body is frozen.
bool PhysicsWorld::IsKinematic(BodyId body) const {
  const auto* rec = impl_->FindBody(body);
  return rec && rec->kinematic;
}

bool PhysicsWorld::IsFrozen(BodyId body) const {
  const auto* rec = impl_->FindBody(body);
  return rec && rec->frozen;
}

// The reference lasts as long as the body; kEmpty gives unknown ids something to refer to.
const std::string& PhysicsWorld::Tag(BodyId body) const {
  const auto* rec = impl_->FindBody(body);
  return rec ? rec->tag : Impl::kEmpty;
}

std::uintptr_t PhysicsWorld::UserData(BodyId body) const {
  const auto* rec = impl_->FindBody(body);
  return rec ? rec->userData : 0;
}

// A copy in creation order, so it can be kept while colliders change.
std::vector<ColliderId> PhysicsWorld::Colliders(BodyId body) const {
  const auto* rec = impl_->FindBody(body);
  return rec ? rec->colliders : std::vector<ColliderId>{};
}

BodyId PhysicsWorld::BodyOf(ColliderId collider) const {
  const auto* rec = impl_->FindCollider(collider);
  return rec ? rec->body : 0;
}

bool PhysicsWorld::IsSensor(ColliderId collider) const {
  const auto* rec = impl_->FindCollider(collider);
  return rec && rec->sensor;
}

bool PhysicsWorld::IsEnabled(ColliderId collider) const {
  const auto* rec = impl_->FindCollider(collider);
  return rec && rec->enabled;
}

std::uintptr_t PhysicsWorld::ColliderUserData(ColliderId collider) const {
  const auto* rec = impl_->FindCollider(collider);
  return rec ? rec->userData : 0;
}

std::size_t PhysicsWorld::BodyCount() const { return impl_->bodies.size(); }

// Box2D first names the fixtures near the point, then TestPoint decides exactly. Edges and chains
// have no inside and are not hit.
std::vector<ColliderId> PhysicsWorld::ProbePoint(Vec2 point) const {
  struct Query : b2QueryCallback {
    const Impl* impl;
    b2Vec2 p;
    std::vector<ColliderId> hits;
    bool ReportFixture(b2Fixture* f) override {
      const ColliderId id = Impl::IdOf(f);
      const auto* rec = impl->FindCollider(id);
      // The filter does not affect this query, so disabled colliders have to be left out here.
      if (rec && rec->enabled && f->TestPoint(p)) hits.push_back(id);
      // True asks Box2D to go on to the next fixture.
      return true;
    }
  } query;
  query.impl = impl_.get();
  query.p = ToB2(point);
  b2AABB box;
  // A tiny box around the point: x = 2 searches from 1.999 to 2.001.
  box.lowerBound = query.p - b2Vec2(0.001f, 0.001f);
  box.upperBound = query.p + b2Vec2(0.001f, 0.001f);
  impl_->world.QueryAABB(&query, box);
  // The query's order depends on the broad phase; rising ids restore creation order.
  std::sort(query.hits.begin(), query.hits.end());
  return query.hits;
}

// Allowed inside a report too, since adding a listener does not touch Box2D. An unknown body gives
// an empty Subscription.
Subscription PhysicsWorld::OnOverlap(BodyId body, TouchHandler handler) {
  auto* rec = impl_->FindBody(body);
  assert(rec);
  if (!rec) return Subscription{};
  return Impl::Listen(&rec->overlap, std::move(handler));
}

Subscription PhysicsWorld::OnContactBegin(BodyId body, TouchHandler handler) {
  auto* rec = impl_->FindBody(body);
  assert(rec);
  if (!rec) return Subscription{};
  return Impl::Listen(&rec->begin, std::move(handler));
}

void PhysicsWorld::Step(float dt) {
  assert(!impl_->Locked() && "Step from inside a report");
  // A dt of zero or less does nothing at all: no reports are delivered.
  if (impl_->Locked() || dt <= 0.0f) return;
  for (auto& [id, rec] : impl_->bodies) {
    // Has to be saved before Box2D moves anything, as the swept path starts here; old waypoints
    // would add legs from the previous step.
    rec.before = rec.body->GetTransform();
    rec.waypoints.clear();
  }
  impl_->world.Step(dt, impl_->worldDef.velocityIterations, impl_->worldDef.positionIterations);
  impl_->Report();
}

// Also true while handlers run after the Box2D step.
bool PhysicsWorld::InStep() const { return impl_->Locked(); }

// The reference is valid only while the PhysicsWorld lives.
const b2World& PhysicsWorldNative::Of(const PhysicsWorld& world) { return world.impl_->world; }

}  // namespace engine::physics
