/*
 * Register saves the configuration's create functions for sphere-box and box-sphere, then puts its
 * own in their place in the dispatcher's table. When a pair needs an algorithm, the create
 * function looks at both objects' contact response and the box's core, and either builds the
 * distance test or passes the call to the saved function. The test works in the box's space: it
 * clamps the sphere's centre to the core to find the nearest point, takes radius and margin off
 * the gap, and adds at most one contact point per call to a manifold kept between calls.
 */
#include "engine/physics/detail/TriggerOverlap.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>

#include <algorithm>
#include <cmath>

namespace rk::detail {

namespace {

bool Responds(const btCollisionObjectWrapper* w) { return w->getCollisionObject()->hasContactResponse(); }

class SphereBoxTriggerAlgorithm final : public btActivatingCollisionAlgorithm {
 public:
  SphereBoxTriggerAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* w0,
                            const btCollisionObjectWrapper* w1, bool sphereFirst)
      : btActivatingCollisionAlgorithm(ci, w0, w1), sphereFirst_(sphereFirst) {}

  ~SphereBoxTriggerAlgorithm() override {
    // The manifold is kept for the algorithm's whole life and goes back to the dispatcher only
    // here.
    if (ownManifold_ && manifold_) m_dispatcher->releaseManifold(manifold_);
  }

  void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                        const btDispatcherInfo&, btManifoldResult* result) override {
    if (!manifold_) {
      manifold_ = m_dispatcher->getNewManifold(w0->getCollisionObject(), w1->getCollisionObject());
      ownManifold_ = true;
    }
    result->setPersistentManifold(manifold_);

    const btCollisionObjectWrapper* sphereWrap = sphereFirst_ ? w0 : w1;
    const btCollisionObjectWrapper* boxWrap = sphereFirst_ ? w1 : w0;
    const auto* sphere = static_cast<const btSphereShape*>(sphereWrap->getCollisionShape());
    const auto* box = static_cast<const btBoxShape*>(boxWrap->getCollisionShape());
    const btTransform& boxPose = boxWrap->getWorldTransform();
    // In box space the box is axis-aligned around the origin, so each axis can be clamped on its
    // own.
    const btVector3 centre = boxPose.invXform(sphereWrap->getWorldTransform().getOrigin());
    // The solid is the core box grown by the margin on every side; the sphere is its centre
    // grown by its radius.
    const btVector3 core = box->getHalfExtentsWithoutMargin();
    // Example: core half extent 1, margin 0.04, radius 0.5 and a centre at x = 2 give gap 1, grow
    // 0.54 and distance 0.46.
    const btScalar grow = sphere->getRadius() + box->getMargin();
    btVector3 nearest(std::clamp(centre.x(), -core.x(), core.x()), std::clamp(centre.y(), -core.y(), core.y()),
                      std::clamp(centre.z(), -core.z(), core.z()));
    btVector3 outward = centre - nearest;  // from the core toward the sphere, in box space
    btScalar gap = outward.length();
    // A gap near zero gives no usable direction to divide out; it means the centre is in the core
    // or on its surface.
    if (gap > SIMD_EPSILON) {
      outward /= gap;
    } else {
      // The centre is inside the core: out through the nearest face.
      int axis = 0;
      // The axis with the least room wins, and a tie keeps the lower axis. With core (1, 2, 3) and
      // centre (0.9, 0, 0) the room is 0.1 on x, so the gap becomes -0.1.
      btScalar least = core.x() - std::abs(centre.x());
      for (int i = 1; i < 3; ++i) {
        const btScalar room = core[i] - std::abs(centre[i]);
        if (room < least) {
          least = room;
          axis = i;
        }
      }
      outward.setZero();
      // A centre at exactly 0 counts as positive, so the direction is never zero.
      outward[axis] = centre[axis] < 0 ? btScalar(-1) : btScalar(1);
      nearest = centre;
      nearest[axis] = outward[axis] * core[axis];
      gap = -least;
    }
    const btScalar distance = gap - grow;
    // Pairs still slightly apart are reported too, with a positive distance.
    if (distance < manifold_->getContactBreakingThreshold()) {
      const btVector3 normal = boxPose.getBasis() * outward;  // world, from the box toward the sphere
      const btVector3 onBox = boxPose * nearest + normal * box->getMargin();
      // In the example above onBox is at x = 1.04, and 0.46 further along the normal is 1.5, the
      // sphere's near side.
      const btVector3 onSphere = onBox + normal * distance;
      // The normal points from the second body toward the first, the point lies on the second.
      if (sphereFirst_) result->addContactPoint(normal, onBox, distance);
      else result->addContactPoint(-normal, onSphere, distance);
    }
    // Runs even when no point was added, so that old points that have drifted apart are dropped
    // from the manifold.
    if (ownManifold_) result->refreshContactPoints();
  }

  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    // The full step fraction: this test never shortens a continuous motion.
    return 1;
  }

  void getAllContactManifolds(btManifoldArray& manifoldArray) override {
    if (manifold_ && ownManifold_) manifoldArray.push_back(manifold_);
  }

  /// Makes the trigger test when one side is a trigger, the configuration's algorithm otherwise.
  struct Create final : btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithmCreateFunc* fallback = nullptr;
    bool sphereFirst = true;
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* w0,
                                                   const btCollisionObjectWrapper* w1) override {
      const btCollisionObjectWrapper* boxWrap = sphereFirst ? w1 : w0;
      const btVector3 core = static_cast<const btBoxShape*>(boxWrap->getCollisionShape())->getHalfExtentsWithoutMargin();
      // A margin larger than a half extent makes the core negative (0.02 - 0.04 = -0.02), and
      // std::clamp is undefined when its low bound exceeds the high one. The choice is made only
      // at creation; processCollision does not check again.
      const bool coreIsBox = core.x() >= 0 && core.y() >= 0 && core.z() >= 0;
      if ((Responds(w0) && Responds(w1)) || !coreIsBox) return fallback->CreateCollisionAlgorithm(ci, w0, w1);
      // Bullet destroys algorithms and frees their memory through the dispatcher, so the memory
      // has to come from there as well.
      void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(SphereBoxTriggerAlgorithm));
      return new (mem) SphereBoxTriggerAlgorithm(ci, w0, w1, sphereFirst);
    }
  };

 private:
  btPersistentManifold* manifold_ = nullptr;
  bool ownManifold_ = false;
  bool sphereFirst_;
};

}  // namespace

// The dispatcher keeps raw pointers to these two members, so they live on the heap at a fixed
// address.
struct TriggerOverlapAlgorithms::Funcs {
  SphereBoxTriggerAlgorithm::Create sphereFirst;
  SphereBoxTriggerAlgorithm::Create boxFirst;
};

TriggerOverlapAlgorithms::TriggerOverlapAlgorithms() : funcs_(std::make_unique<Funcs>()) {}
// Defaulted here because unique_ptr needs the complete Funcs to delete it.
TriggerOverlapAlgorithms::~TriggerOverlapAlgorithms() = default;

void TriggerOverlapAlgorithms::Register(btCollisionDispatcher& dispatcher, btCollisionConfiguration& config) {
  Funcs& f = *funcs_;
  // Read from the configuration, not the dispatcher, so a second call cannot make a create
  // function its own fallback.
  f.sphereFirst.fallback = config.getCollisionAlgorithmCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE);
  f.boxFirst.fallback = config.getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE);
  f.boxFirst.sphereFirst = false;
  dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &f.sphereFirst);
  dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &f.boxFirst);
}

}  // namespace rk::detail
