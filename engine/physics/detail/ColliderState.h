#pragma once
// The Bullet side of one collider, owned by the physics world.
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/detail/ObjectTag.h"

namespace rk::detail {

struct ColliderState {
  Collider* collider = nullptr;  ///< not owning
  PhysicsWorld* world = nullptr; ///< not owning
  std::uint64_t serial = 0;      ///< order of joining the world; orders contact dispatch
  BodyState* body = nullptr;     ///< the body it belongs to, if any
  bool built = false;
  bool rebuild = false;          ///< asked to rebuild at the next structure pass
  bool standalone = false;       ///< has its own collision object (else a child of the body's compound)
  int childIndex = -1;
  std::uint64_t chainKey = 0;    ///< identity of the parent chain when the body was last looked for

  Collider::Shape builtShape;
  Vec3 builtScale{1.0f};
  bool builtTrigger = false;
  int builtLayer = 0;

  std::vector<btScalar> meshVertices;  ///< owned copy of a mesh collider's geometry, scale baked in
  std::vector<int> meshIndices;
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;
  std::unique_ptr<btTriangleInfoMap> edgeInfo;  ///< internal-edge data for smooth sliding
  std::unique_ptr<btCollisionShape> shape;      ///< null when there is nothing to collide with
  std::unique_ptr<btCollisionObject> object;    ///< standalone only
  bool objectInWorld = false;
  int group = 0;
  int mask = 0;
  btTransform localToBody = btTransform::getIdentity();  ///< compound child only
  Vec3 lastPosition{0.0f};  ///< standalone pose last read from the transform
  Quat lastRotation{1, 0, 0, 0};
  ObjectTag tag;
};

}  // namespace rk::detail
