#pragma once
/// One point of contact between two colliders, seen from one of them.
#include "engine/math/Math.h"

namespace rk {

class Collider;

struct ContactPoint {
  Vec3 point{0.0f};         ///< on the other collider's surface, world space
  Vec3 normal{0.0f, 1.0f, 0.0f};  ///< unit, pointing from the other collider toward this one
  float separation = 0.0f;  ///< negative while the shapes overlap
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

}  // namespace rk
