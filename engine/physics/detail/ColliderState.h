#pragma once
// The Bullet side of one collider, owned by the physics world.
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/detail/MeshShapeCache.h"
#include "engine/physics/detail/ObjectTag.h"

namespace rk::detail {

/// Watches the collider's transform: a change puts it on the world's list of colliders to look at,
/// so the ones left alone are never visited.
struct ColliderState final : TransformWatcher {
  ColliderState() = default;
  ColliderState(const ColliderState&) = delete;
  ColliderState& operator=(const ColliderState&) = delete;
  ~ColliderState() = default;

  void TransformChanged() override {
    if (queued || !inbox) return;
    queued = true;
    inbox->push_back(this);
  }

  Collider* collider = nullptr;  ///< not owning
  /// The collider's transform and object, kept at hand for the per-step look over every collider.
  Transform* transform = nullptr;
  const GameObject* gameObject = nullptr;
  PhysicsWorld* world = nullptr; ///< not owning
  std::uint64_t serial = 0;      ///< order of joining the world; orders contact dispatch
  std::vector<ColliderState*>* inbox = nullptr;  ///< the world's list of colliders to look at
  bool queued = false;           ///< on the inbox
  bool pending = false;          ///< on the world's list for the next structure pass
  BodyState* body = nullptr;     ///< the body it belongs to, if any
  bool built = false;
  bool rebuild = false;          ///< asked to rebuild at the next structure pass
  bool standalone = false;       ///< has its own collision object (else a child of the body's compound)
  int childIndex = -1;
  std::uint64_t seenHierarchy = 0;  ///< the transform's hierarchy version when the body was last looked for
  std::uint64_t seenVersion = 0;    ///< the transform's version when its pose was last read
  std::uint64_t scaleVersion = 0;   ///< the transform's version when its scale was last compared

  Collider::Shape builtShape;
  Vec3 builtScale{1.0f};
  bool builtTrigger = false;
  int builtLayer = 0;

  /// A mesh collider's surface, shared through the process-wide shape cache.
  std::shared_ptr<const MeshShape> meshShape;
  std::unique_ptr<btCollisionShape> ownShape;  ///< box, sphere and capsule shapes
  btCollisionShape* shape = nullptr;           ///< ownShape or the mesh's; null when there is nothing to collide with
  std::unique_ptr<btCollisionObject> object;    ///< standalone only
  bool objectInWorld = false;
  int group = 0;
  int mask = 0;
  btTransform localToBody = btTransform::getIdentity();  ///< compound child only
  Vec3 lastPosition{0.0f};  ///< standalone pose last read from the transform
  Quat lastRotation{1, 0, 0, 0};
  ObjectTag tag;
  /// Whether a stay of this collider reaches anyone on its side (other contacts, triggers), as
  /// worked out while the world's hearing count stood at heardAt.
  std::uint64_t heardAt[2] = {0, 0};
  bool hears[2] = {false, false};
};

}  // namespace rk::detail
