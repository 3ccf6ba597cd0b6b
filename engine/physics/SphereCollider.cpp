#include "engine/physics/SphereCollider.h"

namespace rk {

Collider::Shape SphereCollider::Describe() const {
  Shape s;
  s.kind = Shape::Kind::Sphere;
  s.center = center;
  s.size = Vec3(radius, 0.0f, 0.0f);
  return s;
}

}  // namespace rk
