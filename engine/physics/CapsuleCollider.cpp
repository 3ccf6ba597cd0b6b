#include "engine/physics/CapsuleCollider.h"

namespace rk {

Collider::Shape CapsuleCollider::Describe() const {
  Shape s;
  s.kind = Shape::Kind::Capsule;
  s.center = center;
  s.size = Vec3(radius, height, 0.0f);
  s.axis = static_cast<int>(direction);
  return s;
}

}  // namespace rk
