// What Bullet calls back during a step: the broad-phase pair filter, the narrow-phase near
// callback that skips pairs standing still, the compound children's layer filter, and the
// contact-added callback (materials, smoothing over a mesh's internal edges).
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>

#include "engine/physics/detail/MeshShapeCache.h"
#include "engine/physics/detail/PhysicsWorldImpl.h"

namespace rk::detail {

namespace {

// The collider behind one side of a narrow-phase contact: the leaf shape for compound children,
// else the collider owning the object (a mesh's leaf is a temporary triangle, and its shape is
// shared through the shape cache).
ColliderState* StateOfWrap(const btCollisionObjectWrapper* wrap) {
  if (ColliderState* s = StateOfShape(wrap->getCollisionShape())) return s;
  const ObjectTag* tag = TagOf(wrap->getCollisionObject());
  return tag ? tag->collider : nullptr;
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
  if (const FilteredMeshShape* mesh = AsFilteredMesh(meshWrap->getCollisionObject()->getCollisionShape()))
    mesh->NeedEdgeInfo();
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

}  // namespace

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

/// Whether the object stood still since the last narrow-phase pass: the same pose and the same
/// shape, and not a dynamic body (whose contacts feed the solver and are worked out every step).
namespace {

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

}  // namespace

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

}  // namespace rk::detail
