#pragma once
/// What a component learns about a contact of one of its colliders with another collider.
///
/// Valid only during the callback: the pointers name live objects at that moment.
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/physics/ContactPoint.h"

namespace rk {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct Collision {
  Collider* collider = nullptr;      ///< the other collider
  GameObject* gameObject = nullptr;  ///< the other collider's object
  Rigidbody* rigidbody = nullptr;    ///< the body the other collider belongs to, or null if static
  Vec3 relativeVelocity{0.0f};       ///< the other body's velocity minus this one's
  std::vector<ContactPoint> contacts;  ///< empty in OnCollisionExit

  /// The other collider's object's tag.
  [[nodiscard]] const std::string& tag() const;
  /// The other body's transform when it has one, else the other collider's.
  [[nodiscard]] Transform* transform() const;
  [[nodiscard]] int contactCount() const { return static_cast<int>(contacts.size()); }
  [[nodiscard]] const ContactPoint& GetContact(int index) const { return contacts.at(static_cast<std::size_t>(index)); }
};

}  // namespace rk
