#include "engine/physics/BoxCollider.h"

namespace rk {

Collider::Shape BoxCollider::Describe() const {
  Shape s;
  s.kind = Shape::Kind::Box;
  s.center = center;
  s.size = size;
  return s;
}

}  // namespace rk
