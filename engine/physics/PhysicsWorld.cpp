#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/BodyState.h"
#include "engine/physics/detail/BulletMath.h"
#include "engine/physics/detail/ColliderState.h"
#include "engine/physics/detail/MeshShapeCache.h"
#include "engine/physics/detail/ClosingContacts.h"
#include "engine/physics/detail/TriggerOverlap.h"

namespace rk {

using detail::BodyState;
using detail::ColliderState;
using detail::ObjectTag;
using detail::ToBt;
using detail::ToQuat;
using detail::ToVec;

namespace {

/// Manifold points at most this far apart count as touching, so resting contacts that hover a
/// hair above the surface do not flicker between exit and enter.
constexpr float kContactOffset = 0.01f;
/// A moving body's broad-phase box reaches this many half-sizes ahead along its motion, so a kart
/// is put back into the tree and tested against every static box every few steps instead of
/// every step. Pairs then start a little early; contacts still come from the exact shapes.
constexpr float kBoxPrediction = 2.0f;
/// Smallest half extent or radius built, so zero-size authoring does not make a degenerate shape.
constexpr float kMinExtent = 0.001f;

ColliderState* StateOfShape(const btCollisionShape* shape) {
  return shape ? static_cast<ColliderState*>(shape->getUserPointer()) : nullptr;
}

const ObjectTag* TagOf(const btCollisionObject* object) {
  return object ? static_cast<const ObjectTag*>(object->getUserPointer()) : nullptr;
}

// The collider behind one side of a narrow-phase contact: the leaf shape for compound children,
// else the collider owning the object (a mesh's leaf is a temporary triangle, and its shape is
// shared through the shape cache).
ColliderState* StateOfWrap(const btCollisionObjectWrapper* wrap) {
  if (ColliderState* s = StateOfShape(wrap->getCollisionShape())) return s;
  const ObjectTag* tag = TagOf(wrap->getCollisionObject());
  return tag ? tag->collider : nullptr;
}

BodyState* BodyOf(const ObjectTag& tag) { return tag.body ? tag.body : (tag.collider ? tag.collider->body : nullptr); }
bool IsTrigger(const ObjectTag& tag) { return tag.collider && tag.collider->builtTrigger; }
bool IsDynamicBody(const ObjectTag& tag) { return tag.body && !tag.body->rigidbody->isKinematic(); }

ColliderState* ColliderAt(const ObjectTag& tag, int childIndex) {
  if (tag.collider) return tag.collider;
  if (!tag.body || tag.body->children.empty()) return nullptr;
  if (childIndex < 0 || childIndex >= static_cast<int>(tag.body->children.size())) return tag.body->children.front();
  return tag.body->children[static_cast<std::size_t>(childIndex)];
}

int LayerOf(const ColliderState& cs) { return std::clamp(cs.gameObject->layer(), 0, 31); }

bool PairMayTouch(const ObjectTag& a, const ObjectTag& b) {
  BodyState* ba = BodyOf(a);
  BodyState* bb = BodyOf(b);
  if (ba && ba == bb) return false;  // one body never touches itself
  if (IsTrigger(a) || IsTrigger(b)) return ba || bb;
  return IsDynamicBody(a) || IsDynamicBody(b);
}

/// Broad-phase filter: the layer bits, then the body rules.
struct PairFilter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    const ObjectTag* t0 = TagOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const ObjectTag* t1 = TagOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (!t0 || !t1) return true;
    return PairMayTouch(*t0, *t1);
  }
};

/// Narrow-phase filter for compound children: a body's colliders may sit on different layers.
bool ChildShapesMayTouch(const btCollisionShape* a, const btCollisionShape* b) {
  const ColliderState* ca = StateOfShape(a);
  const ColliderState* cb = StateOfShape(b);
  if (!ca || !cb) return true;
  return ca->world->LayersCollide(LayerOf(*ca), LayerOf(*cb));
}

/// Closing contacts between two moving bodies' shapes: only solid colliders the table lets meet.
bool SolidShapesMayTouch(const btCollisionShape* a, const btCollisionShape* b) {
  const ColliderState* ca = StateOfShape(a);
  const ColliderState* cb = StateOfShape(b);
  if ((ca && ca->builtTrigger) || (cb && cb->builtTrigger)) return false;
  return ChildShapesMayTouch(a, b);
}

float CombineValues(float a, float b, PhysicsCombine ra, PhysicsCombine rb) {
  switch (std::max(ra, rb)) {
    case PhysicsCombine::Average: return 0.5f * (a + b);
    case PhysicsCombine::Minimum: return std::min(a, b);
    case PhysicsCombine::Multiply: return a * b;
    case PhysicsCombine::Maximum: return std::max(a, b);
  }
  return 0.5f * (a + b);
}

const PhysicsMaterial& MaterialOf(const ColliderState& cs) {
  return cs.collider->material ? *cs.collider->material : cs.world->defaultMaterial();
}

// Contacts against a triangle mesh get the triangle's own normal near internal edges, so a body
// sliding over the seams between triangles is not knocked upward or stopped. Triangles are
// two-sided: the side the contact comes from is the front.
void SmoothMeshContact(btManifoldPoint& cp, const btCollisionObjectWrapper* meshWrap,
                       const btCollisionObjectWrapper* otherWrap, int partId, int index, bool meshIsBody0) {
  const auto* triangle = static_cast<const btTriangleShape*>(meshWrap->getCollisionShape());
  btVector3 triangleNormal;
  triangle->calcNormal(triangleNormal);
  triangleNormal = meshWrap->getWorldTransform().getBasis() * triangleNormal;
  // The edge utility expects the mesh as the manifold's second body; present it that way.
  btManifoldPoint p = cp;
  if (meshIsBody0) {
    p.m_normalWorldOnB = -cp.m_normalWorldOnB;
    p.m_positionWorldOnA = cp.m_positionWorldOnB;
    p.m_positionWorldOnB = cp.m_positionWorldOnA;
    p.m_localPointA = cp.m_localPointB;
    p.m_localPointB = cp.m_localPointA;
  }
  const int flags = triangleNormal.dot(p.m_normalWorldOnB) < 0 ? BT_TRIANGLE_CONVEX_BACKFACE_MODE : 0;
  btAdjustInternalEdgeContacts(p, meshWrap, otherWrap, partId, index, flags);
  if (meshIsBody0) {
    cp.m_normalWorldOnB = -p.m_normalWorldOnB;
    cp.m_positionWorldOnA = p.m_positionWorldOnB;
    cp.m_localPointA = p.m_localPointB;
  } else {
    cp.m_normalWorldOnB = p.m_normalWorldOnB;
    cp.m_positionWorldOnB = p.m_positionWorldOnB;
    cp.m_localPointB = p.m_localPointB;
  }
}

bool OnContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int partId0, int index0,
                    const btCollisionObjectWrapper* w1, int partId1, int index1) {
  // Triggers only need to know that they overlap, not which way a contact points.
  const bool respond = w0->getCollisionObject()->hasContactResponse() && w1->getCollisionObject()->hasContactResponse();
  const bool mesh0 = w0->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE;
  const bool mesh1 = w1->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE;
  if (!respond) return true;
  if (mesh1 && !mesh0) SmoothMeshContact(cp, w1, w0, partId1, index1, false);
  if (mesh0 && !mesh1) SmoothMeshContact(cp, w0, w1, partId0, index0, true);
  const ColliderState* c0 = StateOfWrap(w0);
  const ColliderState* c1 = StateOfWrap(w1);
  if (c0 && c1) {
    const PhysicsMaterial& m0 = MaterialOf(*c0);
    const PhysicsMaterial& m1 = MaterialOf(*c1);
    cp.m_combinedFriction = CombineValues(m0.friction, m1.friction, m0.frictionCombine, m1.frictionCombine);
    cp.m_combinedRestitution = CombineValues(m0.bounciness, m1.bounciness, m0.bounceCombine, m1.bounceCombine);
  }
  return true;
}

/// Counts the narrow-phase passes, so each object is looked at once a pass for whether it moved.
struct StepDispatcher final : btCollisionDispatcher {
  using btCollisionDispatcher::btCollisionDispatcher;
  std::uint64_t pass = 0;
  /// Every pair is tested through this pass: layers or the layer table changed, and a compound's
  /// children are filtered by layer inside its test.
  std::uint64_t testAllThrough = 0;
};

/// Whether the object stood still since the last narrow-phase pass: the same pose and the same
/// shape, and not a dynamic body (whose contacts feed the solver and are worked out every step).
bool StoodStill(const btCollisionObject& object, std::uint64_t pass) {
  auto* tag = static_cast<ObjectTag*>(object.getUserPointer());
  if (!tag) return false;
  if (tag->seenPass == pass) return tag->still;
  const btTransform& pose = object.getWorldTransform();
  const btCollisionShape* shape = object.getCollisionShape();
  const int revision = shape && shape->isCompound() ? static_cast<const btCompoundShape*>(shape)->getUpdateRevision() : 0;
  const bool seen = tag->seenPass != 0;
  tag->still = seen && !IsDynamicBody(*tag) && pose.getOrigin() == tag->seenPose.getOrigin() &&
               pose.getBasis() == tag->seenPose.getBasis() && shape == tag->seenShape && revision == tag->seenRevision &&
               tag->childMoves == tag->seenChildMoves;
  tag->seenPass = pass;
  tag->seenPose = pose;
  tag->seenShape = shape;
  tag->seenRevision = revision;
  tag->seenChildMoves = tag->childMoves;
  return tag->still;
}

/// A pair whose two sides both stood still since the last step keeps the contacts it has: its
/// test would find the same again. (Such pairs are overlaps of triggers with kinematic or static
/// colliders; a pair with a dynamic body is tested every step.) A new pair is always tested.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
  const auto& steps = static_cast<StepDispatcher&>(dispatcher);
  const std::uint64_t pass = steps.pass;
  const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  const bool still0 = StoodStill(*o0, pass);
  const bool still1 = StoodStill(*o1, pass);
  if (pair.m_algorithm && still0 && still1 && pass > steps.testAllThrough) return;
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

int FilterBit(int layer) { return static_cast<int>(1u << static_cast<unsigned>(std::clamp(layer, 0, 31))); }

bool SameTransform(const btTransform& a, const btTransform& b) {
  return a.getOrigin() == b.getOrigin() && a.getRotation() == b.getRotation();
}

/// Ray query results, filtered per collider (a body's colliders may sit on different layers).
struct RayCollector final : btCollisionWorld::RayResultCallback {
  struct Hit {
    ColliderState* collider = nullptr;
    btScalar fraction = 1;
    btVector3 normal{0, 0, 0};
  };
  LayerMask mask = kAllLayers;
  bool hitTriggers = false;
  std::vector<Hit>* all = nullptr;  ///< collect every hit instead of the closest
  Hit best;
  bool found = false;

  [[nodiscard]] bool Accepts(const ColliderState& cs) const {
    if (cs.builtTrigger && !hitTriggers) return false;
    return ((mask >> static_cast<unsigned>(LayerOf(cs))) & 1u) != 0;
  }

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const ObjectTag* tag = TagOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (!tag) return false;
    if (tag->collider) return Accepts(*tag->collider);
    if (tag->body)
      for (const ColliderState* cs : tag->body->children)
        if (Accepts(*cs)) return true;
    return false;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const ObjectTag* tag = TagOf(r.m_collisionObject);
    if (!tag) return m_closestHitFraction;
    ColliderState* cs = ColliderAt(*tag, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
    if (!cs || !Accepts(*cs)) return m_closestHitFraction;
    const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                           : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (all) {
      all->push_back({cs, r.m_hitFraction, n});
      return m_closestHitFraction;
    }
    best = {cs, r.m_hitFraction, n};
    found = true;
    m_collisionObject = r.m_collisionObject;
    m_closestHitFraction = r.m_hitFraction;
    return r.m_hitFraction;
  }
};

}  // namespace

// -----------------------------------------------------------------------------------------------

struct PhysicsWorld::Impl {
  struct Contact {
    Vec3 onA{0.0f};
    Vec3 onB{0.0f};
    Vec3 normalTowardA{0.0f};
    float separation = 0.0f;
  };
  /// One pair of colliders in contact; a is the one that joined the world first.
  struct Pair {
    Ref<Collider> a;
    Ref<Collider> b;
    bool trigger = false;
    bool enteredA = false;  ///< a's side has been told of the enter
    bool enteredB = false;
    std::uint64_t seenStep = 0;
    Vec3 relativeVelocity{0.0f};  ///< b's body velocity minus a's
    std::vector<Contact> contacts;
  };
  using PairKey = std::pair<std::uint64_t, std::uint64_t>;
  enum class EventKind { Enter, Stay, Exit };
  struct Event {
    PairKey key;
    EventKind kind;
    std::map<PairKey, Pair>::iterator at;  ///< good while no callback has ended other pairs
  };

  PhysicsWorld& owner;
  Engine* engine;
  PairFilter filter;
  btDefaultCollisionConfiguration config;
  detail::TriggerOverlapAlgorithms triggerOverlap;  ///< outlives the dispatcher it is registered with
  StepDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  detail::ClosingContactWorld world{&dispatcher, &broadphase, &solver, &config, &SolidShapesMayTouch};

  std::vector<std::unique_ptr<BodyState>> bodies;         ///< join order
  std::vector<std::unique_ptr<ColliderState>> colliders;  ///< join order
  std::uint64_t nextSerial = 1;
  bool structureDirty = false;
  bool bodiesChanged = false;  ///< a body joined or left: every collider looks for its body again
  bool filtersDirty = false;
  std::uint64_t syncedFrame = ~0ull;  ///< stamp of the last full read of transforms
  std::uint64_t syncedStep = ~0ull;
  bool stepping = false;
  /// The step moved the bodies but left their broad-phase boxes where the step began; the first
  /// query after it brings them up, so a step nobody queries after pays nothing for it.
  bool bodyBoxesStale = false;

  std::map<PairKey, Pair> pairs;
  /// Counts the times pairs were ended from outside the dispatch loop (a collider leaving the
  /// world in a callback), when the loop's own iterators may have gone.
  std::uint64_t pairsEnded = 0;
  std::uint64_t stepId = 0;
  std::vector<Event> events;
  std::vector<std::pair<ColliderState*, BodyState*>> todo;
  std::vector<ColliderState*> moved;  ///< colliders whose transform changed, found by CheckColliders
  /// Colliders told of a change (their transform, an ancestor's, their parent or layer) since the
  /// last look; the only ones the per-step look visits.
  std::vector<ColliderState*> changed;
  /// Colliders the next structure pass looks at (new, or a field, parent or scale changed); every
  /// collider when bodies joined or left.
  std::vector<ColliderState*> pending;
  /// Mesh colliders: a mesh may bump its version without telling its collider, so these few are
  /// compared at every look.
  std::vector<ColliderState*> meshColliders;
  bool measuring = false;  ///< MeasurePenetration was asked for
  int measuredLayerA = 0;
  int measuredLayerB = 0;
  float deepestPenetration = 0.0f;
  Collision scratchA;  ///< reused so dispatch does not allocate once warmed up
  Collision scratchB;

  explicit Impl(PhysicsWorld& o) : owner(o), engine(&Engine::Get()) {
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    detail::RegisterSphereMeshAlgorithm(dispatcher);
    triggerOverlap.Register(dispatcher, config);
    dispatcher.setNearCallback(&NearCallback);
    broadphase.setVelocityPrediction(kBoxPrediction);
    world.setForceUpdateAllAabbs(false);  // static objects are updated when they move
    btContactSolverInfo& info = world.getSolverInfo();
    info.m_splitImpulse = 1;
    info.m_splitImpulsePenetrationThreshold = 0;  // never turn penetration recovery into bounce
  }

  ~Impl() {
    for (auto& bs : bodies) {
      if (bs->inWorld) world.removeRigidBody(bs->body.get());
      bs->rigidbody->world_ = nullptr;
      bs->rigidbody->state_ = nullptr;
    }
    for (auto& cs : colliders) {
      if (cs->objectInWorld) world.removeCollisionObject(cs->object.get());
      cs->transform->RemoveWatcher(*cs);
      cs->collider->world_ = nullptr;
      cs->collider->state_ = nullptr;
    }
    pairs.clear();
    bodies.clear();
    colliders.clear();
  }

  // ---- filters ------------------------------------------------------------------------------

  [[nodiscard]] std::pair<int, int> FilterFor(int layer) const {
    return {FilterBit(layer), static_cast<int>(owner.CollisionMask(std::clamp(layer, 0, 31)))};
  }

  [[nodiscard]] std::pair<int, int> FilterFor(const BodyState& bs) const {
    if (bs.children.empty()) return FilterFor(bs.rigidbody->gameObject().layer());
    int group = 0;
    int mask = 0;
    for (const ColliderState* cs : bs.children) {
      const auto [g, m] = FilterFor(LayerOf(*cs));
      group |= g;
      mask |= m;
    }
    return {group, mask};
  }

  void AddBodyToWorld(BodyState& bs) {
    std::tie(bs.group, bs.mask) = FilterFor(bs);
    for (ColliderState* cs : bs.children) cs->builtLayer = LayerOf(*cs);
    world.addRigidBody(bs.body.get(), bs.group, bs.mask);
    bs.inWorld = true;
  }

  void RemoveBodyFromWorld(BodyState& bs) {
    if (!bs.inWorld) return;
    world.removeRigidBody(bs.body.get());
    bs.inWorld = false;
  }

  void AddObjectToWorld(ColliderState& cs) {
    cs.builtLayer = LayerOf(cs);
    std::tie(cs.group, cs.mask) = FilterFor(cs.builtLayer);
    world.addCollisionObject(cs.object.get(), cs.group, cs.mask);
    cs.objectInWorld = true;
  }

  void RemoveObjectFromWorld(ColliderState& cs) {
    if (!cs.objectInWorld) return;
    world.removeCollisionObject(cs.object.get());
    cs.objectInWorld = false;
  }

  void Refilter() {
    filtersDirty = false;
    dispatcher.testAllThrough = dispatcher.pass + 1;
    for (auto& cs : colliders) {
      if (!cs->objectInWorld) continue;
      cs->builtLayer = LayerOf(*cs);
      const auto f = FilterFor(cs->builtLayer);
      if (f == std::pair(cs->group, cs->mask)) continue;
      RemoveObjectFromWorld(*cs);
      AddObjectToWorld(*cs);
    }
    for (auto& bs : bodies) {
      if (!bs->inWorld) continue;
      for (ColliderState* cs : bs->children) cs->builtLayer = LayerOf(*cs);
      if (FilterFor(*bs) == std::pair(bs->group, bs->mask)) continue;
      RemoveBodyFromWorld(*bs);
      AddBodyToWorld(*bs);
    }
  }

  // ---- bodies -------------------------------------------------------------------------------

  void UpdateMassProps(BodyState& bs) {
    btRigidBody& b = *bs.body;
    const Rigidbody& rb = *bs.rigidbody;
    int flags = b.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (rb.isKinematic()) {
      b.setMassProps(0, btVector3(0, 0, 0));
      flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT;
      b.setCcdMotionThreshold(0);
    } else {
      btVector3 inertia(0, 0, 0);
      if (bs.compound->getNumChildShapes() > 0) bs.compound->calculateLocalInertia(rb.mass(), inertia);
      b.setMassProps(rb.mass(), inertia);
      flags &= ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
      // Sweep fast bodies so they cannot tunnel through the thin road in one step.
      if (bs.compound->getNumChildShapes() > 0) {
        btVector3 mn;
        btVector3 mx;
        bs.compound->getAabb(btTransform::getIdentity(), mn, mx);
        const btVector3 half = (mx - mn) * btScalar(0.5);
        const btScalar smallest = std::min({half.x(), half.y(), half.z()});
        b.setCcdMotionThreshold(smallest);
        b.setCcdSweptSphereRadius(smallest * btScalar(0.8));
      } else {
        b.setCcdMotionThreshold(0);
      }
    }
    b.setCollisionFlags(flags);
    b.setAngularFactor(rb.freezeRotation() ? 0 : 1);
    if (rb.freezeRotation()) b.setAngularVelocity(btVector3(0, 0, 0));
    if (rb.useGravity()) {
      b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      b.setGravity(ToBt(owner.gravity_));
    } else {
      b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      b.setGravity(btVector3(0, 0, 0));
    }
    b.setDamping(0, 0);  // drag is applied by the step itself, in the game's formula
    b.updateInertiaTensor();
    b.forceActivationState(DISABLE_DEACTIVATION);
  }

  /// The collider's pose relative to its body, from local transforms only (so it does not drift).
  [[nodiscard]] static btTransform ChainToBody(const ColliderState& cs, const BodyState& bs) {
    const Transform& bodyTransform = bs.rigidbody->transform();
    Vec3 p = cs.builtShape.center;
    Quat q = kIdentity;
    for (const Transform* t = &cs.collider->transform(); t && t != &bodyTransform; t = t->parent()) {
      p = t->localRotation() * (t->localScale() * p) + t->localPosition();
      q = t->localRotation() * q;
    }
    return ToBt(bodyTransform.lossyScale() * p, glm::normalize(q));
  }

  /// The version that tells whether a compound child may have moved on its body: none for a
  /// collider on the body's own object (its place on the body is its centre alone).
  [[nodiscard]] static std::uint64_t ChildVersion(const ColliderState& cs, const BodyState& bs) {
    const Transform& t = cs.collider->transform();
    if (&t == &bs.rigidbody->transform()) return 0;
    (void)t.position();  // brings the cached pose up to date, so the next change gets a new version
    return t.version();
  }

  void RebuildCompound(BodyState& bs) {
    RemoveBodyFromWorld(bs);
    std::sort(bs.children.begin(), bs.children.end(),
              [](const ColliderState* x, const ColliderState* y) { return x->serial < y->serial; });
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(bs.children.size()));
    for (std::size_t i = 0; i < bs.children.size(); ++i) {
      ColliderState& cs = *bs.children[i];
      cs.childIndex = static_cast<int>(i);
      cs.localToBody = ChainToBody(cs, bs);
      cs.seenVersion = ChildVersion(cs, bs);
      compound->addChildShape(cs.localToBody, cs.shape);
    }
    bs.body->setCollisionShape(compound.get());
    bs.compound = std::move(compound);
    bs.compoundDirty = false;
    UpdateMassProps(bs);
    AddBodyToWorld(bs);
  }

  void SetBodyPose(BodyState& bs, const btTransform& t) {
    bs.body->setWorldTransform(t);
    bs.body->setInterpolationWorldTransform(t);  // a teleport gives a kinematic body no velocity
    bs.body->updateInertiaTensor();
    bs.hasTarget = false;
    if (bs.inWorld) world.updateSingleAabb(bs.body.get());
  }

  void WriteBodyTransform(BodyState& bs) {
    Transform& t = bs.rigidbody->transform();
    const btTransform& w = bs.body->getWorldTransform();
    t.SetPositionAndRotation(ToVec(w.getOrigin()), ToQuat(w.getRotation()));
    bs.lastPosition = t.position();
    bs.lastRotation = t.rotation();
    bs.seenVersion = t.version();
  }

  // ---- colliders ----------------------------------------------------------------------------

  /// The body a collider belongs to, re-found only when bodies or the collider's parents changed.
  [[nodiscard]] BodyState* WantedBody(ColliderState& cs) const {
    const std::uint64_t key = cs.collider->transform().hierarchyVersion();
    if (!bodiesChanged && cs.built && key == cs.seenHierarchy) return cs.body;
    cs.seenHierarchy = key;
    return FindBody(*cs.collider);
  }

  [[nodiscard]] BodyState* FindBody(const Collider& c) const {
    for (const Transform* t = &c.transform(); t; t = t->parent())
      for (const auto& comp : t->gameObject().components())
        if (auto* rb = ComponentCast<Rigidbody>(comp.get()); rb && rb->state_ && rb->world_ == &owner) return rb->state_;
    return nullptr;
  }

  static Vec3 AbsScale(const Transform& t) { return glm::abs(t.lossyScale()); }

  [[nodiscard]] bool NeedsRebuild(const ColliderState& cs, const BodyState* want) const {
    if (!cs.built || cs.rebuild || want != cs.body) return true;
    const Collider& c = *cs.collider;
    return c.isTrigger() != cs.builtTrigger || c.Describe() != cs.builtShape || AbsScale(c.transform()) != cs.builtScale;
  }

  void BuildShape(ColliderState& cs) {
    const Collider& c = *cs.collider;
    const Collider::Shape s = c.Describe();
    const Vec3 scale = AbsScale(c.transform());
    cs.scaleVersion = c.transform().version();
    cs.ownShape.reset();
    cs.meshShape.reset();
    cs.shape = nullptr;
    switch (s.kind) {
      case Collider::Shape::Kind::Box: {
        const Vec3 half = glm::max(glm::abs(s.size) * scale * 0.5f, Vec3(kMinExtent));
        auto box = std::make_unique<btBoxShape>(ToBt(half));
        box->setMargin(std::min(btScalar(0.04), btScalar(0.2) * std::min({half.x, half.y, half.z})));
        cs.ownShape = std::move(box);
        break;
      }
      case Collider::Shape::Kind::Sphere: {
        const float r = std::max(std::abs(s.size.x) * std::max({scale.x, scale.y, scale.z}), kMinExtent);
        cs.ownShape = std::make_unique<btSphereShape>(r);
        break;
      }
      case Collider::Shape::Kind::Capsule: {
        const int axis = std::clamp(s.axis, 0, 2);
        const float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
        const float r = std::max(std::abs(s.size.x) * across, kMinExtent);
        const float straight = std::max(std::abs(s.size.y) * scale[axis] - 2.0f * r, 0.0f);
        if (axis == 0) cs.ownShape = std::make_unique<btCapsuleShapeX>(r, straight);
        else if (axis == 1) cs.ownShape = std::make_unique<btCapsuleShape>(r, straight);
        else cs.ownShape = std::make_unique<btCapsuleShapeZ>(r, straight);
        break;
      }
      case Collider::Shape::Kind::Mesh:
        if (s.mesh) cs.meshShape = detail::CachedMeshShape(*s.mesh, scale);
        break;
    }
    // A cached mesh shape is shared: contacts find its collider through the object instead.
    if (cs.ownShape) {
      cs.ownShape->setUserPointer(&cs);
      cs.shape = cs.ownShape.get();
    } else if (cs.meshShape) {
      cs.shape = cs.meshShape->shape.get();
    }
    cs.builtShape = s;
    cs.builtScale = scale;
    cs.builtTrigger = c.isTrigger();
    cs.built = true;
    cs.rebuild = false;
  }

  [[nodiscard]] static btTransform WorldPose(const ColliderState& cs) {
    const Transform& t = cs.collider->transform();
    return ToBt(t.TransformPoint(cs.builtShape.center), t.rotation());
  }

  void MakeStandalone(ColliderState& cs) {
    cs.standalone = true;
    if (!cs.object) cs.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *cs.object;
    o.setCollisionShape(cs.shape);
    o.setUserPointer(&cs.tag);
    int flags = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (cs.builtTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    // Colliders riding on a body stay awake so they meet static colliders too; the rest sleep.
    o.forceActivationState(cs.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    const btTransform pose = WorldPose(cs);
    cs.seenVersion = cs.collider->transform().version();
    o.setWorldTransform(pose);
    o.setInterpolationWorldTransform(pose);
    cs.lastPosition = ToVec(pose.getOrigin());
    cs.lastRotation = ToQuat(pose.getRotation());
    AddObjectToWorld(cs);
  }

  /// Builds what changed and puts it where it belongs: a body's compound or an object of its own.
  void ApplyStructure() {
    if (!structureDirty) return;
    structureDirty = false;
    todo.clear();
    auto consider = [this](ColliderState& cs) {
      BodyState* want = WantedBody(cs);
      if (NeedsRebuild(cs, want)) {
        todo.emplace_back(&cs, want);
      } else if (LayerOf(cs) != cs.builtLayer) {
        filtersDirty = true;
      }
    };
    if (bodiesChanged) {
      // Any collider may now belong to another body.
      for (auto& cs : colliders) consider(*cs);
    } else {
      std::sort(pending.begin(), pending.end(),
                [](const ColliderState* x, const ColliderState* y) { return x->serial < y->serial; });
      for (ColliderState* cs : pending) consider(*cs);
    }
    for (ColliderState* cs : pending) cs->pending = false;
    pending.clear();
    bodiesChanged = false;
    for (auto& [cs, want] : todo) {
      if (cs->body) {
        auto& list = cs->standalone ? cs->body->followers : cs->body->children;
        std::erase(list, cs);
        if (!cs->standalone) cs->body->compoundDirty = true;
      }
      RemoveObjectFromWorld(*cs);
    }
    for (auto& bs : bodies)
      if (bs->compoundDirty) RemoveBodyFromWorld(*bs);
    for (auto& [cs, want] : todo) {
      cs->body = want;
      cs->childIndex = -1;
      BuildShape(*cs);
      cs->standalone = false;
      if (!cs->shape) continue;  // an empty mesh: nothing to collide with yet
      if (want && !cs->builtTrigger && cs->builtShape.kind != Collider::Shape::Kind::Mesh) {
        want->children.push_back(cs);
        want->compoundDirty = true;
      } else {
        if (want) want->followers.push_back(cs);
        MakeStandalone(*cs);
      }
    }
    for (auto& bs : bodies)
      if (bs->compoundDirty) RebuildCompound(*bs);
    if (filtersDirty) Refilter();
  }

  /// Reads every transform moved by code since the last look.
  void SyncPoses() {
    for (auto& bs : bodies) {
      if (!bs->inWorld) continue;
      const Transform& t = bs->rigidbody->transform();
      if (t.version() != bs->seenVersion) {
        const Vec3 p = t.position();
        const Quat r = t.rotation();
        bs->seenVersion = t.version();
        if (p != bs->lastPosition || r != bs->lastRotation) {
          SetBodyPose(*bs, ToBt(p, r));
          bs->lastPosition = p;
          bs->lastRotation = r;
        }
      }
      bool moved = false;
      for (ColliderState* cs : bs->children) {
        const std::uint64_t v = ChildVersion(*cs, *bs);
        if (v == cs->seenVersion) continue;
        cs->seenVersion = v;
        const btTransform local = ChainToBody(*cs, *bs);
        if (SameTransform(local, cs->localToBody)) continue;
        cs->localToBody = local;
        bs->compound->updateChildTransform(cs->childIndex, local, false);
        moved = true;
      }
      if (moved) {
        ++bs->tag.childMoves;
        bs->compound->recalculateLocalAabb();
        world.updateSingleAabb(bs->body.get());
      }
    }
    // Only those whose transform changed since the last look (seen by CheckColliders) can have moved.
    for (ColliderState* cs : moved) SyncStandalone(*cs);
    moved.clear();
  }

  void SyncStandalone(ColliderState& cs) {
    if (!cs.objectInWorld) return;
    const Transform& t = *cs.transform;
    if (t.version() == cs.seenVersion) return;  // not moved: nothing to read
    const btTransform pose = WorldPose(cs);
    cs.seenVersion = t.version();
    const Vec3 p = ToVec(pose.getOrigin());
    const Quat r = ToQuat(pose.getRotation());
    if (p == cs.lastPosition && r == cs.lastRotation) return;
    cs.object->setWorldTransform(pose);
    cs.object->setInterpolationWorldTransform(pose);
    cs.lastPosition = p;
    cs.lastRotation = r;
    world.updateSingleAabb(cs.object.get());
  }

  void MarkPending(ColliderState& cs) {
    structureDirty = true;
    if (cs.pending) return;
    cs.pending = true;
    pending.push_back(&cs);
  }

  /// Looks at the colliders told of a change since the last look (and the few mesh colliders) for
  /// moves, fields, parents, scales and layers changed by code; only what changed is rebuilt by the
  /// structure pass. Colliders nobody touched are not visited.
  void CheckColliders() {
    if (bodiesChanged) structureDirty = true;
    for (ColliderState* cs : meshColliders)
      if (cs->built && cs->collider->Describe() != cs->builtShape) MarkPending(*cs);
    for (ColliderState* cs : changed) {
      cs->queued = false;
      LookAt(*cs);
    }
    changed.clear();
  }

  void LookAt(ColliderState& cs) {
    const Collider& c = *cs.collider;
    const Transform& t = *cs.transform;
    (void)t.position();  // the pose is read, so the transform's next change tells again
    if (t.version() != cs.seenVersion) moved.push_back(&cs);
    bool changedShape = !cs.built || cs.rebuild || t.hierarchyVersion() != cs.seenHierarchy || c.isTrigger() != cs.builtTrigger;
    if (!changedShape && t.version() != cs.scaleVersion) {
      cs.scaleVersion = t.version();
      changedShape = AbsScale(t) != cs.builtScale;
    }
    if (!changedShape) changedShape = c.Describe() != cs.builtShape;
    if (changedShape) {
      MarkPending(cs);
    } else if (LayerOf(cs) != cs.builtLayer) {
      filtersDirty = true;
      structureDirty = true;
    }
  }

  /// Everything queries and the step need: structure always, transforms once per frame and step
  /// (or every time when full).

  void Sync(bool full) {
    const Time& time = engine->time();
    const bool stale = time.frameCount != syncedFrame || time.physicsStepCount != syncedStep;
    if (full || stale) CheckColliders();
    ApplyStructure();
    if (full || stale) {
      SyncPoses();
      syncedFrame = time.frameCount;
      syncedStep = time.physicsStepCount;
    }
  }

  // ---- contacts -----------------------------------------------------------------------------

  /// The body's velocity going into the step, before contacts changed it.
  [[nodiscard]] static Vec3 VelocityOf(const ColliderState& cs) {
    return cs.body ? cs.body->velocityBeforeStep : Vec3(0.0f);
  }

  void GatherContacts() {
    ++stepId;
    const int count = dispatcher.getNumManifolds();
    Pair* last = nullptr;  // map nodes stay put while others are added
    PairKey lastKey{0, 0};
    for (int i = 0; i < count; ++i) {
      const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      const int points = m->getNumContacts();
      if (points == 0) continue;
      const ObjectTag* t0 = TagOf(m->getBody0());
      const ObjectTag* t1 = TagOf(m->getBody1());
      if (!t0 || !t1) continue;
      for (int j = 0; j < points; ++j) {
        const btManifoldPoint& pt = m->getContactPoint(j);
        if (pt.getDistance() > kContactOffset) continue;
        if (pt.m_contactPointFlags & detail::kClosingPoint) continue;  // a limit, not a touch
        ColliderState* c0 = ColliderAt(*t0, pt.m_index0);
        ColliderState* c1 = ColliderAt(*t1, pt.m_index1);
        if (!c0 || !c1 || c0 == c1) continue;
        const bool trigger = c0->builtTrigger || c1->builtTrigger;
        const bool swapped = c0->serial > c1->serial;
        ColliderState* a = swapped ? c1 : c0;
        ColliderState* b = swapped ? c0 : c1;
        // A manifold's points mostly belong to one pair: look it up once for the run of them.
        const PairKey key{a->serial, b->serial};
        bool inserted = false;
        if (!last || key != lastKey) {
          auto [it, added] = pairs.try_emplace(key);
          last = &it->second;
          lastKey = key;
          inserted = added;
        }
        Pair& p = *last;
        if (inserted) {
          p.a = a->collider;
          p.b = b->collider;
          p.trigger = trigger;
        } else if (p.trigger != trigger) {
          continue;  // the kind changed: the old contact ends, a new one starts next step
        }
        if (p.seenStep != stepId) {
          p.seenStep = stepId;
          p.contacts.clear();
          p.relativeVelocity = VelocityOf(*b) - VelocityOf(*a);
        }
        if (trigger) continue;
        if (measuring && -pt.getDistance() > deepestPenetration) {
          const int l0 = LayerOf(*c0);
          const int l1 = LayerOf(*c1);
          if ((l0 == measuredLayerA && l1 == measuredLayerB) || (l0 == measuredLayerB && l1 == measuredLayerA))
            deepestPenetration = -pt.getDistance();
        }
        const Vec3 on0 = ToVec(pt.getPositionWorldOnA());
        const Vec3 on1 = ToVec(pt.getPositionWorldOnB());
        const Vec3 toward0 = ToVec(pt.m_normalWorldOnB);
        Contact c;
        c.onA = swapped ? on1 : on0;
        c.onB = swapped ? on0 : on1;
        c.normalTowardA = swapped ? -toward0 : toward0;
        c.separation = pt.getDistance();
        p.contacts.push_back(c);
      }
    }
  }

  static void FillCollision(Collision& out, Collider& other, Rigidbody* otherBody, const Vec3& relative,
                            Collider& self, const std::vector<Contact>* contacts, bool selfIsA) {
    out.collider = &other;
    out.gameObject = &other.gameObject();
    out.rigidbody = otherBody;
    out.relativeVelocity = relative;
    out.contacts.clear();
    if (!contacts) return;
    for (const Contact& c : *contacts) {
      ContactPoint cp;
      cp.point = selfIsA ? c.onB : c.onA;
      cp.normal = selfIsA ? c.normalTowardA : -c.normalTowardA;
      cp.separation = c.separation;
      cp.thisCollider = &self;
      cp.otherCollider = &other;
      out.contacts.push_back(cp);
    }
  }

  template <typename Fn>
  static void DeliverToObject(GameObject& object, Hook hook, Fn&& fn) {
    const Ref<GameObject> ref(object);
    const std::size_t n = object.components().size();  // components added by a callback wait
    for (std::size_t i = 0; i < n; ++i) {
      GameObject* g = ref.Get();
      if (!g || g->isDestroying() || i >= g->components().size()) return;
      Component& c = *g->components()[i];
      if (Has(c.Hooks(), hook) && c.isActiveAndEnabled()) fn(c);
    }
  }

  /// To the collider's object, then to its body's object when that is another one.
  template <typename Fn>
  static void DeliverTo(Collider& self, Rigidbody* body, Hook hook, Fn&& fn) {
    const Ref<Collider> selfRef(self);
    const Ref<Rigidbody> bodyRef(body);
    DeliverToObject(self.gameObject(), hook, fn);
    Rigidbody* b = bodyRef.Get();
    if (selfRef && b && &b->gameObject() != &self.gameObject()) DeliverToObject(b->gameObject(), hook, fn);
  }

  [[nodiscard]] static bool AnyHearsStays(const GameObject& object, bool trigger) {
    for (const auto& c : object.components())
      if (c->HearsStays(trigger)) return true;
    return false;
  }

  /// What AnyHearsStays said of an object since game code last ran: a kart's object is asked once
  /// for its many unheard stays, not once a pair.
  struct HeardBy {
    const GameObject* object;
    bool trigger;
    bool hears;
  };
  std::vector<HeardBy> heard;

  [[nodiscard]] bool ObjectHearsStays(const GameObject& object, bool trigger) {
    for (const HeardBy& h : heard)
      if (h.object == &object && h.trigger == trigger) return h.hears;
    const bool hears = AnyHearsStays(object, trigger);
    heard.push_back({&object, trigger, hears});
    return hears;
  }

  /// Whether a stay of the collider would reach anyone: most trigger contacts (a kart in another
  /// kart's proximity box, on a boost pad) go on for many steps with nobody listening for stays.
  [[nodiscard]] bool HearsStays(const Collider& self, const Rigidbody* body, bool trigger) {
    if (ObjectHearsStays(self.gameObject(), trigger)) return true;
    return body && &body->gameObject() != &self.gameObject() && ObjectHearsStays(body->gameObject(), trigger);
  }

  static Rigidbody* BodyComponentOf(const Collider& c) {
    return c.state_ && c.state_->body ? c.state_->body->rigidbody : nullptr;
  }

  /// Tells one side of a pair; `self` is the side being told.
  static void DeliverSide(EventKind kind, bool trigger, Collider& self, Rigidbody* selfBody, Collider& other,
                          const Collision& collision) {
    const Hook hook = kind != EventKind::Stay ? Hook::Contacts : trigger ? Hook::TriggerStay : Hook::CollisionStay;
    if (trigger) {
      DeliverTo(self, selfBody, hook, [&](Component& c) {
        if (kind == EventKind::Enter) c.OnTriggerEnter(other);
        else if (kind == EventKind::Stay) c.OnTriggerStay(other);
        else c.OnTriggerExit(other);
      });
      return;
    }
    DeliverTo(self, selfBody, hook, [&](Component& c) {
      if (kind == EventKind::Enter) c.OnCollisionEnter(collision);
      else if (kind == EventKind::Stay) c.OnCollisionStay(collision);
      else c.OnCollisionExit(collision);
    });
  }

  void Dispatch() {
    events.clear();
    for (auto it = pairs.begin(); it != pairs.end();) {
      Pair& p = it->second;
      if (p.seenStep == stepId) {
        events.push_back({it->first, p.enteredA || p.enteredB ? EventKind::Stay : EventKind::Enter, it});
      } else if (p.enteredA || p.enteredB) {
        events.push_back({it->first, EventKind::Exit, it});
      } else {
        it = pairs.erase(it);  // seen once but never reported: nothing to end
        continue;
      }
      ++it;
    }
    const std::uint64_t ended = pairsEnded;
    heard.clear();
    for (const Event& e : events) {
      // Until a callback ends pairs, each event's pair is where the event found it.
      auto it = pairsEnded == ended ? e.at : pairs.find(e.key);
      if (it == pairs.end()) continue;  // ended by a callback (a collider left the world)
      Pair& p = it->second;
      Collider* a = p.a.Get();
      Collider* b = p.b.Get();
      if (!a || !b) {
        pairs.erase(it);
        continue;
      }
      Rigidbody* ra = BodyComponentOf(*a);
      Rigidbody* rb = BodyComponentOf(*b);
      const bool trigger = p.trigger;
      if (e.kind == EventKind::Stay && !HearsStays(*a, ra, trigger) && !HearsStays(*b, rb, trigger)) continue;
      heard.clear();  // game code runs now, and may change who listens
      const Vec3 relative = p.relativeVelocity;
      const bool toldA = p.enteredA;
      const bool toldB = p.enteredB;
      if (e.kind == EventKind::Exit) {
        FillCollision(scratchA, *b, rb, relative, *a, nullptr, true);
        FillCollision(scratchB, *a, ra, -relative, *b, nullptr, false);
        pairs.erase(it);
      } else {
        FillCollision(scratchA, *b, rb, relative, *a, &p.contacts, true);
        FillCollision(scratchB, *a, ra, -relative, *b, &p.contacts, false);
        if (e.kind == EventKind::Enter) p.enteredA = true;
      }
      const Ref<Collider> refA(a);
      const Ref<Collider> refB(b);
      if (e.kind != EventKind::Exit || toldA) DeliverSide(e.kind, trigger, *a, ra, *b, scratchA);
      // A callback may have ended the pair (exits then went out already) or destroyed a side.
      if (!refA || !refB) continue;
      if (e.kind == EventKind::Exit) {
        if (toldB) DeliverSide(e.kind, trigger, *b, rb, *a, scratchB);
        continue;
      }
      auto again = pairs.find(e.key);
      if (again == pairs.end()) continue;
      if (e.kind == EventKind::Enter) again->second.enteredB = true;
      DeliverSide(e.kind, trigger, *b, rb, *a, scratchB);
    }
  }

  /// Ends every contact of a collider leaving the world, telling both sides now.
  void EndContactsOf(Collider& leaving, Rigidbody* leavingBody, std::uint64_t serial, bool report) {
    struct Ending {
      Ref<Collider> other;
      Ref<Rigidbody> otherBody;
      bool leavingIsA;
      bool trigger;
      bool toldLeaving;
      bool toldOther;
      Vec3 relative;  ///< other minus leaving
    };
    std::vector<Ending> endings;
    ++pairsEnded;
    for (auto it = pairs.begin(); it != pairs.end();) {
      if (it->first.first != serial && it->first.second != serial) {
        ++it;
        continue;
      }
      Pair& p = it->second;
      const bool leavingIsA = it->first.first == serial;
      Collider* other = (leavingIsA ? p.b : p.a).Get();
      if (report && other && (p.enteredA || p.enteredB)) {
        endings.push_back({Ref<Collider>(other), Ref<Rigidbody>(BodyComponentOf(*other)), leavingIsA, p.trigger,
                           leavingIsA ? p.enteredA : p.enteredB, leavingIsA ? p.enteredB : p.enteredA,
                           leavingIsA ? p.relativeVelocity : -p.relativeVelocity});
      }
      it = pairs.erase(it);
    }
    if (endings.empty()) return;
    const Ref<Collider> leavingRef(leaving);
    const Ref<Rigidbody> leavingBodyRef(leavingBody);
    for (const Ending& e : endings) {
      Collider* other = e.other.Get();
      if (!other || !leavingRef) continue;
      Collision toLeaving;
      Collision toOther;
      FillCollision(toLeaving, *other, e.otherBody.Get(), e.relative, leaving, nullptr, e.leavingIsA);
      FillCollision(toOther, leaving, leavingBodyRef.Get(), -e.relative, *other, nullptr, !e.leavingIsA);
      // In pair order: the side that joined the world first is told first.
      if (e.leavingIsA) {
        if (e.toldLeaving) DeliverSide(EventKind::Exit, e.trigger, leaving, leavingBodyRef.Get(), *other, toLeaving);
        if (e.toldOther && e.other && leavingRef)
          DeliverSide(EventKind::Exit, e.trigger, *other, e.otherBody.Get(), leaving, toOther);
      } else {
        if (e.toldOther) DeliverSide(EventKind::Exit, e.trigger, *other, e.otherBody.Get(), leaving, toOther);
        if (e.toldLeaving && e.other && leavingRef)
          DeliverSide(EventKind::Exit, e.trigger, leaving, leavingBodyRef.Get(), *other, toLeaving);
      }
    }
  }

  // ---- queries ------------------------------------------------------------------------------

  /// How far a ray from origin can go and still meet something: past the far corner of everything.
  [[nodiscard]] float Reach(const Vec3& origin) const {
    btVector3 mn;
    btVector3 mx;
    broadphase.getBroadphaseAabb(mn, mx);
    if (mn.x() > mx.x() || mn.y() > mx.y() || mn.z() > mx.z()) return 0.0f;
    const Vec3 lo = ToVec(mn);
    const Vec3 hi = ToVec(mx);
    const Vec3 far = glm::max(glm::abs(origin - lo), glm::abs(origin - hi));
    return Magnitude(far) + 1.0f;
  }

  static RaycastHit MakeHit(const RayCollector::Hit& h, const Vec3& origin, const Vec3& dir, float length) {
    RaycastHit hit;
    hit.distance = static_cast<float>(h.fraction) * length;
    hit.point = origin + dir * hit.distance;
    hit.normal = Normalized(ToVec(h.normal));
    hit.collider = h.collider->collider;
    hit.rigidbody = h.collider->body ? h.collider->body->rigidbody : nullptr;
    return hit;
  }

  void RefreshBodyBoxes() {
    if (!bodyBoxesStale) return;
    bodyBoxesStale = false;
    for (auto& bs : bodies)
      if (bs->inWorld) world.updateSingleAabb(bs->body.get());
  }

  bool PrepareRay(const Vec3& origin, const Vec3& direction, float maxDistance, Vec3& dir, float& length) {
    Sync(false);
    RefreshBodyBoxes();
    const float len = Magnitude(direction);
    if (!(len > 1e-12f) || !std::isfinite(len) || !(maxDistance > 0.0f)) return false;
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z)) return false;
    dir = direction / len;
    length = std::min(maxDistance, Reach(origin));
    return length > 0.0f;
  }
};

// -----------------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>(*this)) {
  collisionMasks_.fill(kAllLayers);
  gContactAddedCallback = &OnContactAdded;
  gCompoundChildShapePairCallback = &ChildShapesMayTouch;
  gCompoundCompoundChildShapePairCallback = &ChildShapesMayTouch;
  impl_->world.setGravity(ToBt(gravity_));
  Engine& engine = *impl_->engine;
  for (Rigidbody* rb : engine.FindObjectsOfType<Rigidbody>()) AddBody(*rb);
  for (Collider* c : engine.FindObjectsOfType<Collider>()) AddCollider(*c);
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetGravity(const Vec3& gravity) {
  gravity_ = gravity;
  impl_->world.setGravity(ToBt(gravity));
}

void PhysicsWorld::SetLayerCollision(int layerA, int layerB, bool collide) {
  if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) return;
  const LayerMask bitA = 1u << static_cast<unsigned>(layerA);
  const LayerMask bitB = 1u << static_cast<unsigned>(layerB);
  auto& ma = collisionMasks_[static_cast<std::size_t>(layerA)];
  auto& mb = collisionMasks_[static_cast<std::size_t>(layerB)];
  ma = collide ? (ma | bitB) : (ma & ~bitB);
  mb = collide ? (mb | bitA) : (mb & ~bitA);
  impl_->filtersDirty = true;
  impl_->structureDirty = true;
}

bool PhysicsWorld::LayersCollide(int layerA, int layerB) const {
  if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) return false;
  return ((collisionMasks_[static_cast<std::size_t>(layerA)] >> static_cast<unsigned>(layerB)) & 1u) != 0;
}

LayerMask PhysicsWorld::CollisionMask(int layer) const {
  return layer >= 0 && layer < 32 ? collisionMasks_[static_cast<std::size_t>(layer)] : 0;
}

void PhysicsWorld::ResetLayerCollisions() {
  collisionMasks_.fill(kAllLayers);
  impl_->filtersDirty = true;
  impl_->structureDirty = true;
}

void PhysicsWorld::MeasurePenetration(int layerA, int layerB) {
  impl_->measuring = true;
  impl_->measuredLayerA = layerA;
  impl_->measuredLayerB = layerB;
  impl_->deepestPenetration = 0.0f;
}

float PhysicsWorld::deepestPenetration() const { return impl_->deepestPenetration; }

void PhysicsWorld::SetSphereContacts(const SphereContacts& contacts) {
  sphereContacts_ = contacts;
  impl_->world.SetSphereContacts(contacts.enabled, contacts.overlap, contacts.reach);
}

void PhysicsWorld::PhysicsStep(float stepSeconds) {
  Impl& w = *impl_;
  if (!(stepSeconds > 0.0f) || w.stepping) return;
  w.stepping = true;
  w.bodyBoxesStale = false;  // the step works out every moving box itself
  w.Sync(true);
  for (auto& bs : w.bodies) {
    if (!bs->inWorld) continue;
    btRigidBody& b = *bs->body;
    const Rigidbody& rb = *bs->rigidbody;
    if (rb.isKinematic()) {
      // The world derives the kinematic body's velocity from this move, so it pushes what it meets.
      if (bs->hasTarget) b.setWorldTransform(bs->target);
      continue;
    }
    if (rb.drag() > 0.0f) b.setLinearVelocity(b.getLinearVelocity() / (1.0f + rb.drag() * stepSeconds));
    if (rb.freezeRotation()) {
      b.setAngularVelocity(btVector3(0, 0, 0));
    } else if (rb.angularDrag() > 0.0f) {
      b.setAngularVelocity(b.getAngularVelocity() / (1.0f + rb.angularDrag() * stepSeconds));
    }
  }
  for (auto& bs : w.bodies) bs->velocityBeforeStep = ToVec(bs->body->getLinearVelocity());
  ++w.dispatcher.pass;
  w.world.stepSimulation(stepSeconds, 0, stepSeconds);
  for (auto& bs : w.bodies) {
    if (!bs->inWorld) continue;
    bs->hasTarget = false;
    if (bs->rigidbody->isKinematic()) bs->velocityBeforeStep = ToVec(bs->body->getLinearVelocity());
    w.WriteBodyTransform(*bs);
  }
  for (auto& bs : w.bodies)
    for (ColliderState* cs : bs->followers) w.SyncStandalone(*cs);
  w.bodyBoxesStale = true;  // queries after the step see the bodies where they now are
  w.syncedFrame = w.engine->time().frameCount;
  w.syncedStep = w.engine->time().physicsStepCount;
  w.GatherContacts();
  w.Dispatch();
  w.stepping = false;
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                           LayerMask mask, QueryTriggers triggers) {
  Impl& w = *impl_;
  Vec3 dir;
  float length = 0.0f;
  if (!w.PrepareRay(origin, direction, maxDistance, dir, length)) return false;
  RayCollector cb;
  cb.mask = mask;
  cb.hitTriggers = triggers == QueryTriggers::Collide;
  w.world.rayTest(ToBt(origin), ToBt(origin + dir * length), cb);
  if (!cb.found) return false;
  hit = Impl::MakeHit(cb.best, origin, dir, length);
  return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 LayerMask mask, QueryTriggers triggers) {
  Impl& w = *impl_;
  std::vector<RaycastHit> out;
  Vec3 dir;
  float length = 0.0f;
  if (!w.PrepareRay(origin, direction, maxDistance, dir, length)) return out;
  std::vector<RayCollector::Hit> hits;
  RayCollector cb;
  cb.mask = mask;
  cb.hitTriggers = triggers == QueryTriggers::Collide;
  cb.all = &hits;
  w.world.rayTest(ToBt(origin), ToBt(origin + dir * length), cb);
  std::sort(hits.begin(), hits.end(), [](const RayCollector::Hit& a, const RayCollector::Hit& b) {
    return a.fraction != b.fraction ? a.fraction < b.fraction : a.collider->serial < b.collider->serial;
  });
  out.reserve(hits.size());
  for (const auto& h : hits) out.push_back(Impl::MakeHit(h, origin, dir, length));
  return out;
}

void PhysicsWorld::SyncTransforms() { impl_->Sync(true); }

std::size_t PhysicsWorld::colliderCount() const { return impl_->colliders.size(); }
std::size_t PhysicsWorld::bodyCount() const { return impl_->bodies.size(); }

std::vector<Collider*> PhysicsWorld::Touching(const Collider& collider) const {
  std::vector<Collider*> out;
  if (!collider.state_) return out;
  const std::uint64_t serial = collider.state_->serial;
  for (const auto& [key, p] : impl_->pairs) {
    if (!(p.enteredA || p.enteredB)) continue;
    if (key.first == serial) {
      if (Collider* c = p.b.Get()) out.push_back(c);
    } else if (key.second == serial) {
      if (Collider* c = p.a.Get()) out.push_back(c);
    }
  }
  return out;
}

// ---- registration ---------------------------------------------------------------------------

void PhysicsWorld::AddCollider(Collider& collider) {
  if (collider.world_) return;
  Impl& w = *impl_;
  auto cs = std::make_unique<ColliderState>();
  cs->collider = &collider;
  cs->transform = &collider.transform();
  cs->gameObject = &collider.gameObject();
  cs->world = this;
  cs->serial = w.nextSerial++;
  cs->tag.collider = cs.get();
  cs->inbox = &w.changed;
  collider.world_ = this;
  collider.state_ = cs.get();
  ColliderState& state = *cs;
  w.colliders.push_back(std::move(cs));
  if (collider.Describe().kind == Collider::Shape::Kind::Mesh) w.meshColliders.push_back(&state);
  collider.transform().AddWatcher(state);
  state.TransformChanged();  // looked at from the start, whatever its transform did before
  w.MarkPending(state);      // built lazily, so fields set right after AddComponent count
}

void PhysicsWorld::RemoveCollider(Collider& collider, bool reportExits) {
  Impl& w = *impl_;
  ColliderState* cs = collider.state_;
  if (!cs) return;
  Rigidbody* body = cs->body ? cs->body->rigidbody : nullptr;
  w.RemoveObjectFromWorld(*cs);
  if (cs->body) {
    if (cs->standalone) {
      std::erase(cs->body->followers, cs);
    } else {
      std::erase(cs->body->children, cs);
      w.RebuildCompound(*cs->body);
    }
  }
  const std::uint64_t serial = cs->serial;
  cs->transform->RemoveWatcher(*cs);
  if (cs->queued) std::erase(w.changed, cs);
  if (cs->pending) std::erase(w.pending, cs);
  std::erase(w.moved, cs);
  std::erase(w.meshColliders, cs);
  collider.world_ = nullptr;
  collider.state_ = nullptr;
  std::erase_if(w.colliders, [cs](const std::unique_ptr<ColliderState>& p) { return p.get() == cs; });
  w.EndContactsOf(collider, body, serial, reportExits);
}

void PhysicsWorld::ColliderShapeChanged(Collider& collider) {
  if (!collider.state_) return;
  collider.state_->rebuild = true;
  impl_->MarkPending(*collider.state_);
}

void PhysicsWorld::AddBody(Rigidbody& rb) {
  if (rb.world_) return;
  Impl& w = *impl_;
  auto bs = std::make_unique<BodyState>();
  bs->rigidbody = &rb;
  bs->serial = w.nextSerial++;
  bs->tag.body = bs.get();
  bs->compound = std::make_unique<btCompoundShape>(true, 0);
  const Transform& t = rb.transform();
  bs->lastPosition = t.position();
  bs->lastRotation = t.rotation();
  btRigidBody::btRigidBodyConstructionInfo info(rb.mass(), nullptr, bs->compound.get(), btVector3(0, 0, 0));
  info.m_startWorldTransform = ToBt(bs->lastPosition, bs->lastRotation);
  bs->body = std::make_unique<btRigidBody>(info);
  bs->body->setUserPointer(&bs->tag);
  w.UpdateMassProps(*bs);
  bs->body->setLinearVelocity(ToBt(rb.velocity_));
  if (!rb.freezeRotation()) bs->body->setAngularVelocity(ToBt(rb.angularVelocity_ * kDeg2Rad));
  w.AddBodyToWorld(*bs);
  rb.world_ = this;
  rb.state_ = bs.get();
  w.bodies.push_back(std::move(bs));
  w.structureDirty = true;  // colliders below it now belong to it
  w.bodiesChanged = true;
}

void PhysicsWorld::RemoveBody(Rigidbody& rb) {
  Impl& w = *impl_;
  BodyState* bs = rb.state_;
  if (!bs) return;
  rb.velocity_ = ToVec(bs->body->getLinearVelocity());
  rb.angularVelocity_ = ToVec(bs->body->getAngularVelocity()) * kRad2Deg;
  w.RemoveBodyFromWorld(*bs);
  // Its colliders become static or join a body further up at the next structure pass.
  for (ColliderState* cs : bs->children) {
    cs->body = nullptr;
    cs->built = false;
    cs->childIndex = -1;
  }
  for (ColliderState* cs : bs->followers) {
    w.RemoveObjectFromWorld(*cs);
    cs->body = nullptr;
    cs->built = false;
  }
  rb.world_ = nullptr;
  rb.state_ = nullptr;
  std::erase_if(w.bodies, [bs](const std::unique_ptr<BodyState>& p) { return p.get() == bs; });
  w.structureDirty = true;
  w.bodiesChanged = true;
}

void PhysicsWorld::BodySettingsChanged(Rigidbody& rb) {
  BodyState* bs = rb.state_;
  if (!bs) return;
  const bool wasIn = bs->inWorld;
  impl_->RemoveBodyFromWorld(*bs);  // re-adding refreshes which pairs the body may form
  impl_->UpdateMassProps(*bs);
  if (wasIn) impl_->AddBodyToWorld(*bs);
}

void PhysicsWorld::TeleportBody(Rigidbody& rb, const Vec3& position, const Quat& rotation) {
  BodyState* bs = rb.state_;
  if (!bs) return;
  impl_->SetBodyPose(*bs, ToBt(position, rotation));
  impl_->WriteBodyTransform(*bs);
  for (ColliderState* cs : bs->followers) impl_->SyncStandalone(*cs);
}

void PhysicsWorld::MoveKinematic(Rigidbody& rb, const Vec3& position, const Quat& rotation) {
  BodyState* bs = rb.state_;
  if (!bs) return;
  bs->hasTarget = true;
  bs->target = ToBt(position, rotation);
}

}  // namespace rk
