#include "engine/physics/detail/TriggerOverlap.h"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/detail/CompoundChild.h"

namespace rk::detail {

namespace {

bool Responds(const btCollisionObjectWrapper* w) { return w->getCollisionObject()->hasContactResponse(); }

/// Makes `Test` for a pair with a trigger on one side that the test takes (Test::Takes), the
/// configuration's own test otherwise. `swapped`: the shape the test is named for comes second.
template <class Test>
struct TriggerPairCreate final : btCollisionAlgorithmCreateFunc {
  btCollisionAlgorithmCreateFunc* fallback = nullptr;
  bool swapped = false;
  btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                 const btCollisionObjectWrapper* w0,
                                                 const btCollisionObjectWrapper* w1) override {
    if ((Responds(w0) && Responds(w1)) || !Test::Takes(swapped ? w1 : w0, swapped ? w0 : w1))
      return fallback->CreateCollisionAlgorithm(ci, w0, w1);
    void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(Test));
    return new (mem) Test(ci, w0, w1, swapped);
  }
};

class SphereBoxTriggerAlgorithm final : public btActivatingCollisionAlgorithm {
 public:
  SphereBoxTriggerAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* w0,
                            const btCollisionObjectWrapper* w1, bool swapped)
      : btActivatingCollisionAlgorithm(ci, w0, w1), sphereFirst_(!swapped) {}

  /// A box whose core (the box less its margin) is a box: a margin larger than a side is not.
  static bool Takes(const btCollisionObjectWrapper*, const btCollisionObjectWrapper* boxWrap) {
    const btVector3 core = static_cast<const btBoxShape*>(boxWrap->getCollisionShape())->getHalfExtentsWithoutMargin();
    return core.x() >= 0 && core.y() >= 0 && core.z() >= 0;
  }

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

 private:
  btPersistentManifold* manifold_ = nullptr;
  bool ownManifold_ = false;
  bool sphereFirst_;
};

/// A body whose compound holds a single sphere, against a box, one of them a trigger: the stock
/// compound test with its steps written out for the one child. The child's manifolds are
/// refreshed, the box is tested against the child's box in the body's frame (the compound's tree
/// is that one leaf), then in the world, the child's test runs when both meet, and the child's
/// test is dropped when the boxes no longer meet, all as the stock test does; only the walk
/// through the tree, the repeated boxes and turns of the same two shapes, and the list of
/// manifolds are left out. Anything else goes to the stock test, which shares this one's state.
class SingleSphereBoxAlgorithm final : public SingleSphereCompoundAlgorithm {
 public:
  using SingleSphereCompoundAlgorithm::SingleSphereCompoundAlgorithm;

  void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                        const btDispatcherInfo& info, btManifoldResult* result) override {
    const btCollisionObjectWrapper* bodyWrap = BodyWrap(w0, w1);
    const btCollisionObjectWrapper* boxWrap = OtherWrap(w0, w1);
    const auto* compound = static_cast<const btCompoundShape*>(bodyWrap->getCollisionShape());
    const btDbvt* tree = compound->getDynamicAabbTree();
    const btSphereShape* sphere = OneSphere(*compound, *result);
    if (!sphere || !tree->m_root || !tree->m_root->isleaf()) {
      btCompoundCollisionAlgorithm::processCollision(w0, w1, info, result);
      return;
    }
    const btCollisionShape* box = boxWrap->getCollisionShape();
    btCollisionAlgorithm*& child = m_childCollisionAlgorithms[0];
    if (child) RefreshChildManifolds(*child, *result);
    const btTransform& bodyPose = bodyWrap->getWorldTransform();
    const btTransform& boxPose = boxWrap->getWorldTransform();
    // The child and the box in the world: the same two boxes for the test and for the drop. When
    // they do not meet, the child is not tested whatever the tree says, so the tree is not asked.
    const btTransform childPose = bodyPose * compound->getChildTransform(0);
    btVector3 childMin;
    btVector3 childMax;
    sphere->getAabb(childPose, childMin, childMax);
    btVector3 boxMin;
    btVector3 boxMax;
    box->getAabb(boxPose, boxMin, boxMax);
    const bool meet = TestAabbAgainstAabb2(childMin, childMax, boxMin, boxMax);
    if (meet && InTree(*tree, bodyPose, *box, boxPose) &&
        (!gCompoundChildShapePairCallback || gCompoundChildShapePairCallback(box, sphere))) {
      btCollisionObjectWrapper childWrap(bodyWrap, sphere, bodyWrap->getCollisionObject(), childPose,
                                         compound->getChildTransform(0), -1, 0);
      if (!child) child = m_dispatcher->findAlgorithm(&childWrap, boxWrap, m_sharedManifold, BT_CONTACT_POINT_ALGORITHMS);
      TestChild(*child, bodyWrap, &childWrap, boxWrap, info, *result);
    }
    if (child && !meet) {
      child->~btCollisionAlgorithm();
      m_dispatcher->freeCollisionAlgorithm(child);
      child = nullptr;
    }
  }

  /// The compound's tree (its one leaf) against the box, in the body's frame.
  static bool InTree(const btDbvt& tree, const btTransform& bodyPose, const btCollisionShape& box,
                     const btTransform& boxPose) {
    btTransform boxInBody;
    boxInBody = bodyPose.inverse() * boxPose;
    btVector3 localMin;
    btVector3 localMax;
    box.getAabb(boxInBody, localMin, localMax);
    const btDbvtVolume bounds = btDbvtVolume::FromMM(localMin, localMax);
    return Intersect(tree.m_root->volume, bounds);
  }

  /// Any compound: one that is not a single sphere goes to the stock steps in processCollision.
  static bool Takes(const btCollisionObjectWrapper*, const btCollisionObjectWrapper*) { return true; }
};
// The dispatcher's pool is sized for the stock algorithms: this one adds nothing to them.
static_assert(sizeof(SingleSphereBoxAlgorithm) == sizeof(btCompoundCollisionAlgorithm));

}  // namespace

struct TriggerOverlapAlgorithms::Funcs {
  TriggerPairCreate<SphereBoxTriggerAlgorithm> sphereFirst;
  TriggerPairCreate<SphereBoxTriggerAlgorithm> boxFirst;
  TriggerPairCreate<SingleSphereBoxAlgorithm> compoundFirst;
  TriggerPairCreate<SingleSphereBoxAlgorithm> compoundSecond;
};

TriggerOverlapAlgorithms::TriggerOverlapAlgorithms() : funcs_(std::make_unique<Funcs>()) {}
// Defaulted here because unique_ptr needs the complete Funcs to delete it.
TriggerOverlapAlgorithms::~TriggerOverlapAlgorithms() = default;

void TriggerOverlapAlgorithms::Register(btCollisionDispatcher& dispatcher, btCollisionConfiguration& config) {
  Funcs& f = *funcs_;
  f.sphereFirst.fallback = config.getCollisionAlgorithmCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE);
  f.boxFirst.fallback = config.getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE);
  f.boxFirst.swapped = true;
  dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &f.sphereFirst);
  dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &f.boxFirst);
  f.compoundFirst.fallback = config.getCollisionAlgorithmCreateFunc(COMPOUND_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE);
  f.compoundSecond.fallback = config.getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE);
  f.compoundSecond.swapped = true;
  dispatcher.registerCollisionCreateFunc(COMPOUND_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &f.compoundFirst);
  dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE, &f.compoundSecond);
}

}  // namespace rk::detail
