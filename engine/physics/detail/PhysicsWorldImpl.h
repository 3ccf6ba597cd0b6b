#pragma once
// The physics world's Bullet side, shared by the files that make it up: PhysicsWorld.cpp (the
// public calls, the step, queries and registration), PhysicsWorldStructure.cpp (building shapes,
// compounds and filters, reading transforms in), PhysicsWorldContacts.cpp (gathering contacts and
// telling the components) and PhysicsWorldCallbacks.cpp (what Bullet calls back during a step).
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/BodyState.h"
#include "engine/physics/detail/BulletMath.h"
#include "engine/physics/detail/ClosingContacts.h"
#include "engine/physics/detail/ColliderState.h"
#include "engine/physics/detail/TriggerOverlap.h"

namespace rk {

using detail::BodyState;
using detail::ColliderState;
using detail::ObjectTag;
using detail::ToBt;
using detail::ToQuat;
using detail::ToVec;

namespace detail {

/// Manifold points at most this far apart count as touching, so resting contacts that hover a
/// hair above the surface do not flicker between exit and enter.
constexpr float kContactOffset = 0.01f;
/// A moving body's broad-phase box reaches this many half-sizes ahead along its motion, so a kart
/// is put back into the tree and tested against every static box every few steps instead of
/// every step. Pairs then start a little early; contacts still come from the exact shapes.
constexpr float kBoxPrediction = 2.0f;
/// An island whose impulses changed by less than this in a solver pass (the sum of the squared
/// changes, each over its row's mass) has settled: its remaining passes stop. Far below anything
/// that moves a kart; a kart alone on the road settles in a pass or two instead of ten.
constexpr float kSettledResidual = 1e-14f;
/// How far around something that appeared, left or moved, sleeping bodies are woken: past the
/// distance at which they keep contacts.
constexpr float kWakeMargin = 0.1f;
/// Smallest half extent or radius built, so zero-size authoring does not make a degenerate shape.
constexpr float kMinExtent = 0.001f;
/// Room the collision configuration sets aside up front for contact manifolds and pair tests.
/// Bullet's default (4,096 of each, about 4.4 MB, all of it written at start-up) is ten times
/// what a 20-kart race uses at its busiest (about 350 manifolds); past this, Bullet allocates.
constexpr int kPooledManifolds = 512;
constexpr int kPooledAlgorithms = 1024;

/// The collision configuration with the pools above.
inline btDefaultCollisionConstructionInfo PoolSizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = kPooledManifolds;
  info.m_defaultMaxCollisionAlgorithmPoolSize = kPooledAlgorithms;
  return info;
}

inline ColliderState* StateOfShape(const btCollisionShape* shape) {
  return shape ? static_cast<ColliderState*>(shape->getUserPointer()) : nullptr;
}

inline const ObjectTag* TagOf(const btCollisionObject* object) {
  return object ? static_cast<const ObjectTag*>(object->getUserPointer()) : nullptr;
}

inline BodyState* BodyOf(const ObjectTag& tag) { return tag.body ? tag.body : (tag.collider ? tag.collider->body : nullptr); }
inline bool IsTrigger(const ObjectTag& tag) { return tag.collider && tag.collider->builtTrigger; }
inline bool IsDynamicBody(const ObjectTag& tag) { return tag.body && !tag.body->rigidbody->isKinematic(); }

inline ColliderState* ColliderAt(const ObjectTag& tag, int childIndex) {
  if (tag.collider) return tag.collider;
  if (!tag.body || tag.body->children.empty()) return nullptr;
  if (childIndex < 0 || childIndex >= static_cast<int>(tag.body->children.size())) return tag.body->children.front();
  return tag.body->children[static_cast<std::size_t>(childIndex)];
}

inline int LayerOf(const ColliderState& cs) { return std::clamp(cs.gameObject->layer(), 0, 31); }

inline bool PairMayTouch(const ObjectTag& a, const ObjectTag& b) {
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
bool ChildShapesMayTouch(const btCollisionShape* a, const btCollisionShape* b);
/// Closing contacts between two moving bodies' shapes: only solid colliders the table lets meet.
bool SolidShapesMayTouch(const btCollisionShape* a, const btCollisionShape* b);
/// Sets a new contact point's friction and bounce from the two materials, and smooths contacts
/// against a triangle mesh over its internal edges.
bool OnContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int partId0, int index0,
                    const btCollisionObjectWrapper* w1, int partId1, int index1);

/// Counts the narrow-phase passes, so each object is looked at once a pass for whether it moved.
struct StepDispatcher final : btCollisionDispatcher {
  using btCollisionDispatcher::btCollisionDispatcher;
  std::uint64_t pass = 0;
  /// Every pair is tested through this pass: layers or the layer table changed, and a compound's
  /// children are filtered by layer inside its test.
  std::uint64_t testAllThrough = 0;
};

/// The dispatcher's near callback: a pair whose two sides stood still since the last step keeps
/// its contacts without a new test.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);

inline int FilterBit(int layer) { return static_cast<int>(1u << static_cast<unsigned>(std::clamp(layer, 0, 31))); }

inline bool SameTransform(const btTransform& a, const btTransform& b) {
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

}  // namespace detail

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
  detail::PairFilter filter;
  btDefaultCollisionConfiguration config{detail::PoolSizes()};
  detail::TriggerOverlapAlgorithms triggerOverlap;  ///< outlives the dispatcher it is registered with
  detail::StepDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  detail::ClosingContactWorld world{&dispatcher, &broadphase, &solver, &config, &detail::SolidShapesMayTouch};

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
  /// The last full step left a world of kinematic bodies standing still and static colliders: a
  /// step after it, with nothing changed, moves nothing, solves nothing and keeps every velocity.
  bool atRest = false;
  /// Something was added to, taken from, moved or reset in the Bullet world since the last full
  /// step, so the next step is a full one.
  bool restBroken = true;
  float restStepSeconds = 0.0f;  ///< the last full step's length
  /// Bodies Bullet put to sleep (a body that has barely moved for a while, a knocked-out kart at
  /// rest off the road) as the last step left them: they are left out of the steps until
  /// something wakes them.
  int sleepers = 0;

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

  explicit Impl(PhysicsWorld& o);

  ~Impl();

  // ---- filters ------------------------------------------------------------------------------

  [[nodiscard]] std::pair<int, int> FilterFor(int layer) const;

  [[nodiscard]] std::pair<int, int> FilterFor(const BodyState& bs) const;

  void AddBodyToWorld(BodyState& bs);

  void RemoveBodyFromWorld(BodyState& bs);

  void AddObjectToWorld(ColliderState& cs);

  void RemoveObjectFromWorld(ColliderState& cs);

  void Refilter();

  // ---- bodies -------------------------------------------------------------------------------

  void UpdateMassProps(BodyState& bs);

  /// The collider's pose relative to its body, from local transforms only (so it does not drift).
  [[nodiscard]] static btTransform ChainToBody(const ColliderState& cs, const BodyState& bs);

  /// The version that tells whether a compound child may have moved on its body: none for a
  /// collider on the body's own object (its place on the body is its centre alone).
  [[nodiscard]] static std::uint64_t ChildVersion(const ColliderState& cs, const BodyState& bs);

  void RebuildCompound(BodyState& bs);

  void SetBodyPose(BodyState& bs, const btTransform& t);

  void WriteBodyTransform(BodyState& bs);

  // ---- colliders ----------------------------------------------------------------------------

  /// The body a collider belongs to, re-found only when bodies or the collider's parents changed.
  [[nodiscard]] BodyState* WantedBody(ColliderState& cs) const;

  [[nodiscard]] BodyState* FindBody(const Collider& c) const;

  static Vec3 AbsScale(const Transform& t);

  [[nodiscard]] bool NeedsRebuild(const ColliderState& cs, const BodyState* want) const;

  void BuildShape(ColliderState& cs);

  [[nodiscard]] static btTransform WorldPose(const ColliderState& cs);

  void MakeStandalone(ColliderState& cs);

  /// Builds what changed and puts it where it belongs: a body's compound or an object of its own.
  void ApplyStructure();

  /// Reads every transform moved by code since the last look.
  void SyncPoses();

  void SyncStandalone(ColliderState& cs);

  void MarkPending(ColliderState& cs);

  /// Looks at the colliders told of a change since the last look (and the few mesh colliders) for
  /// moves, fields, parents, scales and layers changed by code; only what changed is rebuilt by the
  /// structure pass. Colliders nobody touched are not visited.
  void CheckColliders();

  void LookAt(ColliderState& cs);

  /// Everything queries and the step need: structure always, transforms once per frame and step
  /// (or every time when full).
  void Sync(bool full);

  // ---- sleeping bodies ----------------------------------------------------------------------

  /// Wakes the sleeping bodies whose boxes come near the box (something appeared, left or moved
  /// there), so none is left resting on what has gone or inside what came.
  void WakeAround(const btVector3& boxMin, const btVector3& boxMax);
  void WakeAround(const btCollisionObject& object);
  /// Wakes every sleeping body (gravity, the layer table or the sphere contacts changed).
  void WakeAll();
  /// Counts the sleeping bodies after a step.
  void CountSleepers();

  // ---- steps at rest -----------------------------------------------------------------------

  /// Whether the step can leave out everything but collision detection: the last full step was at
  /// rest, the world is as it left it, and this step is as long.
  [[nodiscard]] bool CanRest(float stepSeconds) const;

  /// After a full step: whether it was at rest, with the velocities it left.
  void NoteRest(float stepSeconds);

  // ---- contacts -----------------------------------------------------------------------------

  /// The body's velocity going into the step, before contacts changed it.
  [[nodiscard]] static Vec3 VelocityOf(const ColliderState& cs);

  void GatherContacts();

  static void FillCollision(Collision& out, Collider& other, Rigidbody* otherBody, const Vec3& relative,
                            Collider& self, const std::vector<Contact>* contacts, bool selfIsA);

  template <typename Fn>
  static void DeliverToObject(GameObject& object, Hook hook, Fn&& fn) {
    const Ref<GameObject> ref(object);
    const std::size_t n = object.components().size();  // components added by a callback wait
    GameObject* g = nullptr;
    bool look = true;  // whether the object may have gone: at the start, and after each callback
    for (std::size_t i = 0; i < n; ++i) {
      if (look) {
        g = ref.Get();
        if (!g || g->isDestroying()) return;
        look = false;
      }
      if (i >= g->components().size()) return;
      Component& c = *g->components()[i];
      if (Has(c.Hooks(), hook) && c.isActiveAndEnabled()) {
        fn(c);
        look = true;
      }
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

  [[nodiscard]] static bool AnyHearsStays(const GameObject& object, bool trigger);

  /// Counts the times game code may have changed who listens (each dispatch, each delivery): what
  /// a collider's side said of its stays holds while the count stands, so a kart is asked once for
  /// its many unheard stays, not once a pair.
  std::uint64_t hearingEpoch = 1;

  /// Whether a stay of the collider would reach anyone: most trigger contacts (a kart in another
  /// kart's proximity box, on a boost pad) go on for many steps with nobody listening for stays.
  [[nodiscard]] bool HearsStays(const Collider& self, const Rigidbody* body, bool trigger);

  static Rigidbody* BodyComponentOf(const Collider& c);

  /// Tells one side of a pair; `self` is the side being told.
  static void DeliverSide(EventKind kind, bool trigger, Collider& self, Rigidbody* selfBody, Collider& other,
                          const Collision& collision);

  void Dispatch();

  /// Ends every contact of a collider leaving the world, telling both sides now.
  void EndContactsOf(Collider& leaving, Rigidbody* leavingBody, std::uint64_t serial, bool report);

  // ---- queries ------------------------------------------------------------------------------

  /// How far a ray from origin can go and still meet something: past the far corner of everything.
  [[nodiscard]] float Reach(const Vec3& origin) const;

  static RaycastHit MakeHit(const detail::RayCollector::Hit& h, const Vec3& origin, const Vec3& dir, float length);

  void RefreshBodyBoxes();

  bool PrepareRay(const Vec3& origin, const Vec3& direction, float maxDistance, Vec3& dir, float& length);
};

}  // namespace rk
