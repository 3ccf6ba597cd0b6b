/*
 * Keeps Bullet objects in step with the engine's bodies and colliders, runs the fixed step on them
 * and answers ray queries. Registration makes one state record per component, owned by the Impl
 * and pointed back to by the component; collider shapes are built later. A step reads transforms
 * in, applies targets and drag, lets Bullet simulate (or only detect, when nothing can change),
 * then writes poses back and dispatches contacts. Ray queries bring transforms and body boxes up
 * to date before casting. Setters that would invalidate a world at rest break that rest or mark
 * the structure dirty.
 */
#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/physics/detail/MeshShapeCache.h"
#include "engine/physics/detail/PhysicsWorldImpl.h"

namespace rk {

using detail::kBoxPrediction;
using detail::RayCollector;

PhysicsWorld::Impl::Impl(PhysicsWorld& o) : owner(o), engine(&Engine::Get()) {
  broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
  detail::RegisterSphereMeshAlgorithm(dispatcher);
  triggerOverlap.Register(dispatcher, config);
  dispatcher.setNearCallback(&detail::NearCallback);
  broadphase.setVelocityPrediction(kBoxPrediction);
  world.setForceUpdateAllAabbs(false);  // static objects are updated when they move
  btContactSolverInfo& info = world.getSolverInfo();
  // Split impulse pushes bodies apart through a separate velocity that is not kept in their
  // motion. Bullet applies it only to contacts deeper than the threshold, so zero covers every
  // penetrating contact.
  info.m_splitImpulse = 1;
  info.m_splitImpulsePenetrationThreshold = 0;  // never turn penetration recovery into bounce
  // Each island is solved on its own, so one whose impulses have settled stops iterating while
  // another is still working; a kart alone on the road settles at once. Islands share no bodies,
  // so each comes out as it would among all the others.
  info.m_minimumSolverBatchSize = 1;
  info.m_leastSquaresResidualThreshold = detail::kSettledResidual;
}

// The Bullet world holds raw pointers, so each object leaves it before its state is freed.
// Components may outlive the world: their back pointers are cleared and the transform watchers
// removed, so nothing reaches freed state. No exit events are sent here.
PhysicsWorld::Impl::~Impl() {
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

// ---- steps at rest -------------------------------------------------------------------------

// A world of kinematic bodies and static colliders that a step changed nothing in is one the next
// step changes nothing in either: a kinematic body's velocity comes from its move in the step (none
// without a target), nothing is integrated or solved, and islands and activation come out the same.
// Only the broad phase keeps house every step (its tree, its stages, pairs it drops), and the pair
// tests may meet a pair it made: those still run.
bool PhysicsWorld::Impl::CanRest(float stepSeconds) const {
  // The step length must match exactly, since the recorded rest only speaks for a step of the same
  // length.
  if (!atRest || restBroken || stepSeconds != restStepSeconds) return false;
  for (const auto& bs : bodies) {
    if (!bs->inWorld) continue;
    const btRigidBody& b = *bs->body;
    // One dynamic body in the world, even a sleeping one, forces the full step, as does a
    // kinematic body with a move waiting.
    if (!bs->rigidbody->isKinematic() || bs->hasTarget) return false;
    // Velocities set by code since, or a pose written without the world knowing: a full step.
    if (b.getLinearVelocity() != bs->restLinear || b.getAngularVelocity() != bs->restAngular) return false;
    if (!(b.getWorldTransform() == b.getInterpolationWorldTransform())) return false;
    if (!b.getTotalForce().isZero() || !b.getTotalTorque().isZero()) return false;
  }
  return true;
}

// Runs after a full step and before the targets are cleared, so a step that moved a kinematic body
// never counts as rest. Example: step 1 has a target, so atRest is false; step 2 has none, runs in
// full and sets atRest; step 3 is the first that CanRest lets through.
void PhysicsWorld::Impl::NoteRest(float stepSeconds) {
  restBroken = false;
  restStepSeconds = stepSeconds;
  atRest = true;
  for (auto& bs : bodies) {
    if (!bs->inWorld) continue;
    if (!bs->rigidbody->isKinematic() || bs->hasTarget) atRest = false;
    bs->restLinear = bs->body->getLinearVelocity();
    bs->restAngular = bs->body->getAngularVelocity();
  }
}

// ---- queries --------------------------------------------------------------------------------

float PhysicsWorld::Impl::Reach(const Vec3& origin) const {
  // Gives a length that surely passes everything in the broad phase: the distance to the farthest
  // corner of its bounds, plus one. With origin 0 and a box from (-3, 0, 0) to (1, 4, 0), far is
  // (3, 4, 0) and the result 6. An inverted box gives 0, which makes PrepareRay refuse the ray.
  btVector3 mn;
  btVector3 mx;
  broadphase.getBroadphaseAabb(mn, mx);
  if (mn.x() > mx.x() || mn.y() > mx.y() || mn.z() > mx.z()) return 0.0f;
  const Vec3 lo = ToVec(mn);
  const Vec3 hi = ToVec(mx);
  const Vec3 far = glm::max(glm::abs(origin - lo), glm::abs(origin - hi));
  return Magnitude(far) + 1.0f;
}

// Expects dir to have unit length, so the distance is in world units: fraction 0.25 of length 40
// is a hit at 10. The rigidbody stays null for a collider that belongs to no body.
RaycastHit PhysicsWorld::Impl::MakeHit(const RayCollector::Hit& h, const Vec3& origin, const Vec3& dir,
                                       float length) {
  RaycastHit hit;
  hit.distance = static_cast<float>(h.fraction) * length;
  hit.point = origin + dir * hit.distance;
  hit.normal = Normalized(ToVec(h.normal));
  hit.collider = h.collider->collider;
  hit.rigidbody = h.collider->body ? h.collider->body->rigidbody : nullptr;
  return hit;
}

// Put off until a ray needs it, so steps without queries between them don't pay for it; further
// rays before the next step find the flag cleared.
void PhysicsWorld::Impl::RefreshBodyBoxes() {
  if (!bodyBoxesStale) return;
  bodyBoxesStale = false;
  for (auto& bs : bodies)
    if (bs->inWorld) world.updateSingleAabb(bs->body.get());
}

bool PhysicsWorld::Impl::PrepareRay(const Vec3& origin, const Vec3& direction, float maxDistance, Vec3& dir,
                                    float& length) {
  // Both updates come before Reach, which reads the broad-phase bounds they may change.
  Sync(false);
  RefreshBodyBoxes();
  const float len = Magnitude(direction);
  // The negated comparisons also turn away NaN. An infinite maxDistance passes here and is cut to
  // a finite length by Reach below, because Bullet needs a real end point.
  if (!(len > 1e-12f) || !std::isfinite(len) || !(maxDistance > 0.0f)) return false;
  if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z)) return false;
  dir = direction / len;
  length = std::min(maxDistance, Reach(origin));
  return length > 0.0f;
}
// -----------------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>(*this)) {
  collisionMasks_.fill(kAllLayers);
  // These hooks are Bullet globals, shared by all worlds in the process. That works because the
  // callbacks find their world through the collider states rather than through this object.
  gContactAddedCallback = &detail::OnContactAdded;
  gCompoundChildShapePairCallback = &detail::ChildShapesMayTouch;
  gCompoundCompoundChildShapePairCallback = &detail::ChildShapesMayTouch;
  impl_->world.setGravity(ToBt(gravity_));
  Engine& engine = *impl_->engine;
  // The order of adoption hands out the serials, and collider serials decide the order in which
  // pairs and their sides are reported.
  for (Rigidbody* rb : engine.FindObjectsOfType<Rigidbody>()) AddBody(*rb);
  for (Collider* c : engine.FindObjectsOfType<Collider>()) AddCollider(*c);
}

// Defined here because the header only declares Impl, and the unique_ptr needs the complete type
// to delete it.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetGravity(const Vec3& gravity) {
  gravity_ = gravity;
  impl_->restBroken = true;
  // Bullet passes new gravity only to active bodies, so sleepers must be woken before setGravity,
  // not after.
  impl_->WakeAll();
  impl_->world.setGravity(ToBt(gravity));
}

// Writes both rows to keep the table symmetric: turning off 2 and 5 clears bit 5 in row 2 and bit
// 2 in row 5. With equal layers both references are the same row, and the second write changes
// nothing. Numbers outside 0 to 31 are ignored.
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

// Reading one row is enough, as SetLayerCollision keeps both in agreement. An invalid layer
// collides with nothing.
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

// Only one pair of layers is measured at a time; another call replaces the pair and starts again
// from zero.
void PhysicsWorld::MeasurePenetration(int layerA, int layerB) {
  impl_->measuring = true;
  impl_->measuredLayerA = layerA;
  impl_->measuredLayerB = layerB;
  impl_->deepestPenetration = 0.0f;
}

float PhysicsWorld::deepestPenetration() const { return impl_->deepestPenetration; }

void PhysicsWorld::SetSphereContacts(const SphereContacts& contacts) {
  sphereContacts_ = contacts;
  impl_->restBroken = true;
  impl_->WakeAll();
  impl_->world.SetSphereContacts(contacts.enabled, contacts.overlap, contacts.reach);
}

void PhysicsWorld::PhysicsStep(float stepSeconds) {
  Impl& w = *impl_;
  // The negated test also rejects NaN. The stepping flag makes a nested call return at once.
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
    // Dividing instead of subtracting keeps large drag from reversing the motion: speed 10 with
    // drag 2 and a step of 0.02 becomes 10 / 1.04, about 9.62.
    if (rb.drag() > 0.0f) b.setLinearVelocity(b.getLinearVelocity() / (1.0f + rb.drag() * stepSeconds));
    if (rb.freezeRotation()) {
      b.setAngularVelocity(btVector3(0, 0, 0));
    } else if (rb.angularDrag() > 0.0f) {
      b.setAngularVelocity(b.getAngularVelocity() / (1.0f + rb.angularDrag() * stepSeconds));
    }
  }
  // Taken after drag but before the solver changes anything. Kinematic bodies get theirs replaced
  // after the step, since Bullet derives their velocity from the move during it.
  for (auto& bs : w.bodies) bs->velocityBeforeStep = ToVec(bs->body->getLinearVelocity());
  const bool rest = w.CanRest(stepSeconds);
  // Advanced on both branches: StoodStill answers once per object and pass, and with an unchanged
  // number it would repeat the previous step's answer.
  ++w.dispatcher.pass;
  if (rest) {
    // Nothing would move or be solved: only the broad phase's upkeep and the pair tests (which
    // find every pair standing still) are left, run as the full step runs them.
    w.world.performDiscreteCollisionDetection();
  } else {
    // Zero sub-steps tells Bullet to take the whole time as a single step, with no accumulator or
    // interpolation.
    w.world.stepSimulation(stepSeconds, 0, stepSeconds);
    w.NoteRest(stepSeconds);
    w.CountSleepers();
  }
  for (auto& bs : w.bodies) {
    if (!bs->inWorld) continue;
    // A target lasts for one step. It is cleared only now because CanRest and NoteRest both have
    // to see it.
    bs->hasTarget = false;
    if (bs->rigidbody->isKinematic()) bs->velocityBeforeStep = ToVec(bs->body->getLinearVelocity());
    w.WriteBodyTransform(*bs);
  }
  // Followers have collision objects of their own instead of a place in the body's compound, so
  // they are moved after all body poses are written.
  for (auto& bs : w.bodies)
    for (ColliderState* cs : bs->followers) w.SyncStandalone(*cs);
  w.bodyBoxesStale = true;  // queries after the step see the bodies where they now are
  w.syncedFrame = w.engine->time().frameCount;
  w.syncedStep = w.engine->time().physicsStepCount;
  w.GatherContacts();
  // Callbacks run with stepping still set, so a PhysicsStep call from one of them does nothing.
  w.Dispatch();
  w.stepping = false;
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                           LayerMask mask, QueryTriggers triggers) {
  Impl& w = *impl_;
  Vec3 dir;
  float length = 0.0f;
  // On false the caller's hit is left untouched, here and when the ray meets nothing.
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
  // Bullet reports hits in no useful order. Equal fractions fall back to the serial, which keeps
  // the result repeatable.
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

// Reports pairs whose enter has been recorded for at least one side, without syncing transforms
// first. It walks all pairs, so the cost grows with the contacts of the whole world. In each pair,
// a belongs to the first serial of the key and b to the second.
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
  // Moving the unique_ptr leaves the state at the same address, so the pointers already handed out
  // stay valid.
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
  // Body and serial are copied out now because the state is freed before EndContactsOf needs them.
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
  // Unlinked before the exits go out, so an exit handler that removes this collider again finds no
  // state and returns.
  collider.world_ = nullptr;
  collider.state_ = nullptr;
  std::erase_if(w.colliders, [cs](const std::unique_ptr<ColliderState>& p) { return p.get() == cs; });
  w.EndContactsOf(collider, body, serial, reportExits);
}

// Only queues the rebuild, so several field changes in a row need not each build a shape.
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
  // Starts empty; the next structure pass assigns the colliders below this body.
  bs->compound = std::make_unique<btCompoundShape>(true, 0);
  const Transform& t = rb.transform();
  bs->lastPosition = t.position();
  bs->lastRotation = t.rotation();
  btRigidBody::btRigidBodyConstructionInfo info(rb.mass(), nullptr, bs->compound.get(), btVector3(0, 0, 0));
  info.m_startWorldTransform = ToBt(bs->lastPosition, bs->lastRotation);
  bs->body = std::make_unique<btRigidBody>(info);
  // The near callback casts this pointer to an ObjectTag, so it must be nothing else.
  bs->body->setUserPointer(&bs->tag);
  w.UpdateMassProps(*bs);
  // Takes up the velocity kept on the component, which RemoveBody stores there, so motion survives
  // a removal and return. The component counts spin in degrees per second, Bullet in radians: 180
  // becomes about 3.14.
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
  // Must be read before the Bullet body is freed at the end.
  rb.velocity_ = ToVec(bs->body->getLinearVelocity());
  rb.angularVelocity_ = ToVec(bs->body->getAngularVelocity()) * kRad2Deg;
  w.RemoveBodyFromWorld(*bs);
  // Its colliders become static or join a body further up at the next structure pass.
  for (ColliderState* cs : bs->children) {
    cs->body = nullptr;
    cs->built = false;
    cs->childIndex = -1;
  }
  // Unlike compound children, followers are in the world as separate objects and have to be taken
  // out one by one.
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

// Places the body at once, without travelling through what lies between, and brings the transform
// and the followers along immediately.
void PhysicsWorld::TeleportBody(Rigidbody& rb, const Vec3& position, const Quat& rotation) {
  BodyState* bs = rb.state_;
  if (!bs) return;
  impl_->SetBodyPose(*bs, ToBt(position, rotation));
  impl_->WriteBodyTransform(*bs);
  for (ColliderState* cs : bs->followers) impl_->SyncStandalone(*cs);
}

// Only stores the pose; the next PhysicsStep applies it if the body is kinematic then. With
// several calls before a step, the last one wins.
void PhysicsWorld::MoveKinematic(Rigidbody& rb, const Vec3& position, const Quat& rotation) {
  BodyState* bs = rb.state_;
  if (!bs) return;
  bs->hasTarget = true;
  bs->target = ToBt(position, rotation);
}

}  // namespace rk
