#pragma once
// What a Bullet collision object stands for: a body's compound of colliders, or one collider
// that has an object of its own (static colliders, triggers, meshes).
#include <btBulletDynamicsCommon.h>

#include <cstdint>

namespace rk::detail {

struct BodyState;
struct ColliderState;

struct ObjectTag {
  BodyState* body = nullptr;          ///< set for a body's compound
  ColliderState* collider = nullptr;  ///< set for a collider's own object
  /// What the narrow phase saw of the object at its last pass: the pass, the pose and the shape
  /// (a compound counts its children's moves), and whether it stood still since the pass before.
  std::uint64_t seenPass = 0;
  bool still = false;
  btTransform seenPose = btTransform::getIdentity();
  const btCollisionShape* seenShape = nullptr;
  int seenRevision = 0;
  /// Bumped when a compound child moves on its body (which the compound's revision leaves alone).
  std::uint64_t childMoves = 0;
  std::uint64_t seenChildMoves = 0;
};

}  // namespace rk::detail
