// The physics world's structure: filters from the layer table, bodies and their compounds,
// colliders' shapes, and reading transforms moved by code into the world.
#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <utility>

#include "engine/physics/detail/MeshShapeCache.h"
#include "engine/physics/detail/PhysicsWorldImpl.h"

namespace rk {

using detail::FilterBit;
using detail::LayerOf;
using detail::SameTransform;
using detail::kMinExtent;

// ---- filters --------------------------------------------------------------------------------

std::pair<int, int> PhysicsWorld::Impl::FilterFor(int layer) const {
  return {FilterBit(layer), static_cast<int>(owner.CollisionMask(std::clamp(layer, 0, 31)))};
}

std::pair<int, int> PhysicsWorld::Impl::FilterFor(const BodyState& bs) const {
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

void PhysicsWorld::Impl::AddBodyToWorld(BodyState& bs) {
  std::tie(bs.group, bs.mask) = FilterFor(bs);
  for (ColliderState* cs : bs.children) cs->builtLayer = LayerOf(*cs);
  world.addRigidBody(bs.body.get(), bs.group, bs.mask);
  bs.inWorld = true;
  restBroken = true;
  WakeAround(*bs.body);
}

void PhysicsWorld::Impl::RemoveBodyFromWorld(BodyState& bs) {
  if (!bs.inWorld) return;
  WakeAround(*bs.body);
  world.removeRigidBody(bs.body.get());
  bs.inWorld = false;
  restBroken = true;
}

void PhysicsWorld::Impl::AddObjectToWorld(ColliderState& cs) {
  cs.builtLayer = LayerOf(cs);
  std::tie(cs.group, cs.mask) = FilterFor(cs.builtLayer);
  world.addCollisionObject(cs.object.get(), cs.group, cs.mask);
  cs.objectInWorld = true;
  restBroken = true;
  WakeAround(*cs.object);
}

void PhysicsWorld::Impl::RemoveObjectFromWorld(ColliderState& cs) {
  if (!cs.objectInWorld) return;
  WakeAround(*cs.object);
  world.removeCollisionObject(cs.object.get());
  cs.objectInWorld = false;
  restBroken = true;
}

void PhysicsWorld::Impl::WakeAround(const btVector3& boxMin, const btVector3& boxMax) {
  if (sleepers == 0) return;
  const btVector3 grow(detail::kWakeMargin, detail::kWakeMargin, detail::kWakeMargin);
  const btVector3 lo = boxMin - grow;
  const btVector3 hi = boxMax + grow;
  for (auto& bs : bodies) {
    btRigidBody& b = *bs->body;
    if (!bs->inWorld || b.getActivationState() != ISLAND_SLEEPING || !b.getBroadphaseHandle()) continue;
    const btBroadphaseProxy& proxy = *b.getBroadphaseHandle();
    if (TestAabbAgainstAabb2(lo, hi, proxy.m_aabbMin, proxy.m_aabbMax)) {
      b.activate(true);
      --sleepers;
    }
  }
}

void PhysicsWorld::Impl::WakeAround(const btCollisionObject& object) {
  if (sleepers == 0 || !object.getBroadphaseHandle()) return;
  WakeAround(object.getBroadphaseHandle()->m_aabbMin, object.getBroadphaseHandle()->m_aabbMax);
}

void PhysicsWorld::Impl::WakeAll() {
  for (auto& bs : bodies)
    if (bs->body->getActivationState() == ISLAND_SLEEPING) bs->body->activate(true);
  sleepers = 0;
}

void PhysicsWorld::Impl::CountSleepers() {
  sleepers = 0;
  for (auto& bs : bodies)
    if (bs->inWorld && bs->body->getActivationState() == ISLAND_SLEEPING) ++sleepers;
}

void PhysicsWorld::Impl::Refilter() {
  filtersDirty = false;
  restBroken = true;
  WakeAll();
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

// ---- bodies ---------------------------------------------------------------------------------

void PhysicsWorld::Impl::UpdateMassProps(BodyState& bs) {
  restBroken = true;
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
  // A body that never turns (its spin is cleared every step) has no gyroscopic torque to work out:
  // with no spin Bullet's term comes to zero, at a cost in every step's solve.
  if (rb.freezeRotation()) b.setFlags(b.getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
  else b.setFlags(b.getFlags() | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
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
  // A moving body may sleep once it has barely moved for a while (Bullet's own rule); whatever
  // moves it, or changes near it, wakes it. A kinematic body is moved by code: always awake.
  if (rb.isKinematic()) {
    b.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    b.forceActivationState(ACTIVE_TAG);
    b.setDeactivationTime(0);
  }
}

btTransform PhysicsWorld::Impl::ChainToBody(const ColliderState& cs, const BodyState& bs) {
  const Transform& bodyTransform = bs.rigidbody->transform();
  Vec3 p = cs.builtShape.center;
  Quat q = kIdentity;
  for (const Transform* t = &cs.collider->transform(); t && t != &bodyTransform; t = t->parent()) {
    p = t->localRotation() * (t->localScale() * p) + t->localPosition();
    q = t->localRotation() * q;
  }
  return ToBt(bodyTransform.lossyScale() * p, glm::normalize(q));
}

std::uint64_t PhysicsWorld::Impl::ChildVersion(const ColliderState& cs, const BodyState& bs) {
  const Transform& t = cs.collider->transform();
  if (&t == &bs.rigidbody->transform()) return 0;
  (void)t.position();  // brings the cached pose up to date, so the next change gets a new version
  return t.version();
}

void PhysicsWorld::Impl::RebuildCompound(BodyState& bs) {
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

void PhysicsWorld::Impl::SetBodyPose(BodyState& bs, const btTransform& t) {
  if (bs.inWorld) WakeAround(*bs.body);  // what rested on it
  if (!bs.rigidbody->isKinematic()) bs.body->activate(true);
  bs.body->setWorldTransform(t);
  bs.body->setInterpolationWorldTransform(t);  // a teleport gives a kinematic body no velocity
  bs.body->updateInertiaTensor();
  bs.hasTarget = false;
  bs.hasWritten = false;
  restBroken = true;
  if (bs.inWorld) {
    world.updateSingleAabb(bs.body.get());
    WakeAround(*bs.body);  // what it now stands in
  }
}

void PhysicsWorld::Impl::WriteBodyTransform(BodyState& bs) {
  Transform& t = bs.rigidbody->transform();
  const btTransform& w = bs.body->getWorldTransform();
  // Untouched since the last write and the same pose to write: the transform would end up as it is.
  if (bs.hasWritten && t.version() == bs.seenVersion && w.getOrigin() == bs.written.getOrigin() &&
      w.getBasis() == bs.written.getBasis())
    return;
  bs.written = w;
  bs.hasWritten = true;
  t.SetPositionAndRotation(ToVec(w.getOrigin()), ToQuat(w.getRotation()));
  bs.lastPosition = t.position();
  bs.lastRotation = t.rotation();
  bs.seenVersion = t.version();
}

// ---- colliders ------------------------------------------------------------------------------

BodyState* PhysicsWorld::Impl::WantedBody(ColliderState& cs) const {
  const std::uint64_t key = cs.collider->transform().hierarchyVersion();
  if (!bodiesChanged && cs.built && key == cs.seenHierarchy) return cs.body;
  cs.seenHierarchy = key;
  return FindBody(*cs.collider);
}

BodyState* PhysicsWorld::Impl::FindBody(const Collider& c) const {
  for (const Transform* t = &c.transform(); t; t = t->parent())
    for (const auto& comp : t->gameObject().components())
      if (auto* rb = ComponentCast<Rigidbody>(comp.get()); rb && rb->state_ && rb->world_ == &owner) return rb->state_;
  return nullptr;
}

Vec3 PhysicsWorld::Impl::AbsScale(const Transform& t) {
return glm::abs(t.lossyScale());
}

bool PhysicsWorld::Impl::NeedsRebuild(const ColliderState& cs, const BodyState* want) const {
  if (!cs.built || cs.rebuild || want != cs.body) return true;
  const Collider& c = *cs.collider;
  return c.isTrigger() != cs.builtTrigger || c.Describe() != cs.builtShape || AbsScale(c.transform()) != cs.builtScale;
}

void PhysicsWorld::Impl::BuildShape(ColliderState& cs) {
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

btTransform PhysicsWorld::Impl::WorldPose(const ColliderState& cs) {
  const Transform& t = cs.collider->transform();
  return ToBt(t.TransformPoint(cs.builtShape.center), t.rotation());
}

void PhysicsWorld::Impl::MakeStandalone(ColliderState& cs) {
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

void PhysicsWorld::Impl::ApplyStructure() {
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

void PhysicsWorld::Impl::SyncPoses() {
  for (auto& bs : bodies) {
    if (!bs->inWorld) continue;
    const Transform& t = bs->rigidbody->transform();
    if (t.version() != bs->seenVersion) {
      bs->hasWritten = false;  // code moved it: the next write goes through whatever it writes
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
      restBroken = true;
      if (!bs->rigidbody->isKinematic()) bs->body->activate(true);
      WakeAround(*bs->body);
      bs->compound->recalculateLocalAabb();
      world.updateSingleAabb(bs->body.get());
      WakeAround(*bs->body);
    }
  }
  // Only those whose transform changed since the last look (seen by CheckColliders) can have moved.
  for (ColliderState* cs : moved) SyncStandalone(*cs);
  moved.clear();
}

void PhysicsWorld::Impl::SyncStandalone(ColliderState& cs) {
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
  restBroken = true;
  WakeAround(*cs.object);
  world.updateSingleAabb(cs.object.get());
  WakeAround(*cs.object);
}

void PhysicsWorld::Impl::MarkPending(ColliderState& cs) {
  structureDirty = true;
  if (cs.pending) return;
  cs.pending = true;
  pending.push_back(&cs);
}

void PhysicsWorld::Impl::CheckColliders() {
  if (bodiesChanged) structureDirty = true;
  for (ColliderState* cs : meshColliders)
    if (cs->built && cs->collider->Describe() != cs->builtShape) MarkPending(*cs);
  for (ColliderState* cs : changed) {
    cs->queued = false;
    LookAt(*cs);
  }
  changed.clear();
}

void PhysicsWorld::Impl::LookAt(ColliderState& cs) {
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

void PhysicsWorld::Impl::Sync(bool full) {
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
}  // namespace rk
