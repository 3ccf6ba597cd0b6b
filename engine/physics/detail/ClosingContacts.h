#pragma once
// A dynamics world that stops two moving spheres where they meet within the step.
#include <btBulletDynamicsCommon.h>

namespace rk::detail {

/// Marks a closing contact point among btManifoldPoint::m_contactPointFlags (a bit Bullet's
/// own flags leave free).
inline constexpr int kClosingPoint = 1 << 12;

/// Bullet finds contacts where the bodies stand before a step moves them, so two bodies closing
/// fast go one step's travel into each other before anything pushes back (a kart ramming another
/// at 20 m/s: a third of a metre). Before each step this world adds a closing contact for each
/// pair of sphere shapes on two moving bodies that are near enough to meet within the step (by
/// their own speeds, or pushed by a third body): the solver then lets each pair close only by its
/// gap plus the allowed overlap. The overlap lets the ordinary contact take over (it reports the
/// touch and pushes them apart); these contacts carry no friction and no bounce, and are never
/// reported (they carry kClosingPoint in their flags).
class ClosingContactWorld final : public btDiscreteDynamicsWorld {
 public:
  /// Whether two shapes of a pair may push each other (layers, triggers).
  using ShapesMayTouch = bool (*)(const btCollisionShape* a, const btCollisionShape* b);

  ClosingContactWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                   btCollisionConfiguration* config, ShapesMayTouch mayTouch)
      : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), mayTouch_(mayTouch) {}

  /// Off until enabled. overlap: how deep two spheres may go into each other in one step;
  /// reach: how far apart, beyond the distance their speeds cover in the step, pairs are watched.
  void SetSphereContacts(bool enabled, btScalar overlap, btScalar reach) {
    enabled_ = enabled;
    overlap_ = overlap;
    reach_ = reach;
  }

 protected:
  void createPredictiveContacts(btScalar timeStep) override;

 private:
  void AddSphereContacts(btRigidBody& a, btRigidBody& b, btScalar timeStep);

  ShapesMayTouch mayTouch_;
  bool enabled_ = false;
  btScalar overlap_ = 0;
  btScalar reach_ = 0;
};

}  // namespace rk::detail
