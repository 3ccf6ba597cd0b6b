#pragma once
/// The result of a ray cast against the physics world.
#include "engine/math/Math.h"

namespace rk {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct RaycastHit {
  Vec3 point{0.0f};
  Vec3 normal{0.0f};        ///< surface normal at the point, facing the ray's origin side
  float distance = 0.0f;    ///< from the ray's origin along its direction
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  ///< the body the collider belongs to, or null if static

  /// The collider's object.
  [[nodiscard]] GameObject* gameObject() const;
  /// The body's transform when the collider belongs to one, else the collider's.
  [[nodiscard]] Transform* transform() const;
};

/// Whether a query reports trigger colliders.
enum class QueryTriggers { Ignore, Collide };

}  // namespace rk
