#pragma once
// The Bullet side of one rigid body, owned by the physics world.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/ObjectTag.h"

namespace rk::detail {

struct ColliderState;

struct BodyState {
  Rigidbody* rigidbody = nullptr;  ///< not owning
  std::uint64_t serial = 0;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  std::vector<ColliderState*> children;   ///< compound children, in child-index order
  std::vector<ColliderState*> followers;  ///< standalone colliders riding on the body (triggers, meshes)
  bool inWorld = false;
  bool compoundDirty = false;
  int group = 0;
  int mask = 0;
  std::uint64_t seenVersion = 0;  ///< the transform's version when its pose was last read or written
  Vec3 lastPosition{0.0f};  ///< pose last written to (or read from) the transform
  Quat lastRotation{1, 0, 0, 0};
  /// The world pose last written to the transform, so one the step left where it was is not
  /// written again (nor are the transform's watchers and children told of a change).
  btTransform written = btTransform::getIdentity();
  bool hasWritten = false;
  Vec3 velocityBeforeStep{0.0f};
  /// The velocities the last full step left (see PhysicsWorld::Impl::CanRest).
  btVector3 restLinear{0, 0, 0};
  btVector3 restAngular{0, 0, 0};  ///< what contacts report as the impact velocity
  bool hasTarget = false;   ///< a kinematic move is pending for the next step
  btTransform target = btTransform::getIdentity();
  ObjectTag tag;
};

}  // namespace rk::detail
