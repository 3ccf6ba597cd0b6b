#pragma once
// Steps of Bullet's compound test shared by the tests that write it out for a body whose
// compound holds one child (a sphere against a mesh, against a trigger box): each does what the
// stock test does for that child, in the same order.
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>

namespace rk::detail {

/// The stock compound test, for a body whose compound may hold a single sphere; a test built on
/// it writes out the stock steps for that child and leaves anything else to the stock test, which
/// shares its state. It adds nothing to the stock test's size, so the dispatcher's pool holds it.
class SingleSphereCompoundAlgorithm : public btCompoundCollisionAlgorithm {
 protected:
  using btCompoundCollisionAlgorithm::btCompoundCollisionAlgorithm;

  [[nodiscard]] const btCollisionObjectWrapper* BodyWrap(const btCollisionObjectWrapper* w0,
                                                         const btCollisionObjectWrapper* w1) const {
    return m_isSwapped ? w1 : w0;
  }
  [[nodiscard]] const btCollisionObjectWrapper* OtherWrap(const btCollisionObjectWrapper* w0,
                                                          const btCollisionObjectWrapper* w1) const {
    return m_isSwapped ? w0 : w1;
  }
  /// The compound's one sphere, when the stock test's state is as built for it (the same
  /// revision of the compound, one child's test, a tree) and no closest-points query asks; null
  /// otherwise.
  [[nodiscard]] const btSphereShape* OneSphere(const btCompoundShape& compound, const btManifoldResult& result) const {
    if (compound.getUpdateRevision() != m_compoundShapeRevision || m_childCollisionAlgorithms.size() != 1 ||
        compound.getNumChildShapes() != 1 || !compound.getDynamicAabbTree() ||
        compound.getChildShape(0)->getShapeType() != SPHERE_SHAPE_PROXYTYPE || result.m_closestPointDistanceThreshold > 0)
      return nullptr;
    return static_cast<const btSphereShape*>(compound.getChildShape(0));
  }
};

/// Refreshes the child test's manifolds that hold contacts, as the stock test does first.
inline void RefreshChildManifolds(btCollisionAlgorithm& child, btManifoldResult& result) {
  thread_local btManifoldArray manifolds;
  manifolds.resize(0);
  child.getAllContactManifolds(manifolds);
  for (int m = 0; m < manifolds.size(); ++m) {
    if (manifolds[m]->getNumContacts()) {
      result.setPersistentManifold(manifolds[m]);
      result.refreshContactPoints();
      result.setPersistentManifold(nullptr);
    }
  }
  manifolds.resize(0);
}

/// Runs the child's test (child 0) with the child standing for the body in the result, then puts
/// the body back.
inline void TestChild(btCollisionAlgorithm& child, const btCollisionObjectWrapper* bodyWrap,
                      const btCollisionObjectWrapper* childWrap, const btCollisionObjectWrapper* otherWrap,
                      const btDispatcherInfo& info, btManifoldResult& result) {
  const bool bodyFirst = result.getBody0Internal() == bodyWrap->getCollisionObject();
  const btCollisionObjectWrapper* kept = bodyFirst ? result.getBody0Wrap() : result.getBody1Wrap();
  if (bodyFirst) {
    result.setBody0Wrap(childWrap);
    result.setShapeIdentifiersA(-1, 0);
  } else {
    result.setBody1Wrap(childWrap);
    result.setShapeIdentifiersB(-1, 0);
  }
  child.processCollision(childWrap, otherWrap, info, &result);
  if (bodyFirst) result.setBody0Wrap(kept);
  else result.setBody1Wrap(kept);
}

}  // namespace rk::detail
