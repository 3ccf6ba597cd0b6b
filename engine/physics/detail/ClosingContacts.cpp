#include "engine/physics/detail/ClosingContacts.h"

#include <BulletCollision/CollisionShapes/btSphereShape.h>

namespace rk::detail {

namespace {

/// A sphere shape of a body with its centre in the world; the child index names it in contacts.
struct Sphere {
  const btCollisionShape* shape = nullptr;
  btVector3 centre{0, 0, 0};
  btScalar radius = 0;
  int child = -1;
};

/// Visits the body's spheres: the shape itself, or the direct children of its compound.
template <class F>
void ForEachSphere(const btRigidBody& body, F&& f) {
  const btCollisionShape* shape = body.getCollisionShape();
  const btTransform& world = body.getWorldTransform();
  if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
    f(Sphere{shape, world.getOrigin(), static_cast<const btSphereShape*>(shape)->getRadius(), -1});
    return;
  }
  if (!shape->isCompound()) return;
  const auto* compound = static_cast<const btCompoundShape*>(shape);
  for (int i = 0; i < compound->getNumChildShapes(); ++i) {
    const btCollisionShape* child = compound->getChildShape(i);
    if (child->getShapeType() != SPHERE_SHAPE_PROXYTYPE) continue;
    f(Sphere{child, world * compound->getChildTransform(i).getOrigin(),
             static_cast<const btSphereShape*>(child)->getRadius(), i});
  }
}

btRigidBody* MovingBody(const btCollisionObject* object) {
  btRigidBody* body = btRigidBody::upcast(const_cast<btCollisionObject*>(object));
  if (!body || body->isStaticOrKinematicObject() || !body->hasContactResponse()) return nullptr;
  return body;
}

}  // namespace

void ClosingContactWorld::createPredictiveContacts(btScalar timeStep) {
  btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);  // releases last step's, runs Bullet's own
  if (!enabled_) return;
  btBroadphasePairArray& pairs = getBroadphase()->getOverlappingPairCache()->getOverlappingPairArray();
  for (int i = 0; i < pairs.size(); ++i) {
    btRigidBody* a = MovingBody(static_cast<const btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject));
    btRigidBody* b = MovingBody(static_cast<const btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject));
    if (!a || !b || (!a->isActive() && !b->isActive())) continue;
    AddSphereContacts(*a, *b, timeStep);
  }
}

void ClosingContactWorld::AddSphereContacts(btRigidBody& a, btRigidBody& b, btScalar timeStep) {
  // Either may be pushed by a third body, so the pair is watched whichever way they move.
  const btScalar watched = (a.getLinearVelocity().length() + b.getLinearVelocity().length()) * timeStep + reach_;
  btPersistentManifold* manifold = nullptr;
  ForEachSphere(a, [&](const Sphere& sa) {
    ForEachSphere(b, [&](const Sphere& sb) {
      if (mayTouch_ && !mayTouch_(sa.shape, sb.shape)) return;
      const btVector3 between = sa.centre - sb.centre;
      const btScalar length = between.length();
      if (length <= SIMD_EPSILON) return;
      const btScalar gap = length - sa.radius - sb.radius;
      // Deeper than allowed already: the ordinary contact pushes them apart. Far apart: nothing.
      if (gap + overlap_ <= 0 || gap > watched) return;
      if (!manifold) {
        manifold = m_dispatcher1->getNewManifold(&a, &b);
        m_predictiveManifolds.push_back(manifold);
      }
      const btVector3 normalOnB = between / length;  // from b toward a
      const btVector3 onA = sa.centre - normalOnB * sa.radius;
      const btVector3 onB = sb.centre + normalOnB * sb.radius;
      btManifoldPoint point(a.getWorldTransform().invXform(onA), b.getWorldTransform().invXform(onB), normalOnB,
                            gap + overlap_);
      point.m_positionWorldOnA = onA;
      point.m_positionWorldOnB = onB;
      point.m_index0 = sa.child;
      point.m_index1 = sb.child;
      point.m_combinedFriction = 0;
      point.m_combinedRestitution = 0;
      point.m_contactPointFlags = kClosingPoint;
      manifold->addManifoldPoint(point, true);
    });
  });
}

}  // namespace rk::detail
