/*
 * Answers questions about the other side of a contact, tolerating null pointers.
 */
#include "engine/physics/Collision.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace rk {

const std::string& Collision::tag() const {
  // Static because tag returns a reference, which must outlive the call.
  static const std::string none;
  return gameObject ? gameObject->tag : none;
}

Transform* Collision::transform() const {
  if (rigidbody) return &rigidbody->transform();
  return gameObject ? &gameObject->transform() : nullptr;
}

}  // namespace rk
