#pragma once
// A closed-form sphere-against-box test for pairs where one side is a trigger. Bullet's stock
// path for a sphere and a box is the general convex solver (with its penetration search while
// they overlap), which is most of a step's collision work once karts carry proximity volumes
// and the road is lined with trigger boxes. A trigger only needs to know whether the two come
// within the contact offset, so these pairs get the exact distance between the sphere and the
// box (rounded by its collision margin, the same solid the convex solver sees) instead.
#include <btBulletDynamicsCommon.h>

#include <memory>

#include "engine/core/NonCopyable.h"

namespace rk::detail {

/// Makes the test for sphere-box and box-sphere pairs; pairs where both sides respond to contacts
/// keep the configuration's own algorithm. One per world: it must outlive the dispatcher it is
/// registered with, and the configuration must outlive it.
class TriggerOverlapAlgorithms : NonCopyable {
 public:
  TriggerOverlapAlgorithms();
  ~TriggerOverlapAlgorithms();

  void Register(btCollisionDispatcher& dispatcher, btCollisionConfiguration& config);

 private:
  struct Funcs;
  std::unique_ptr<Funcs> funcs_;
};

}  // namespace rk::detail
