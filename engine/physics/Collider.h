#pragma once
/// Base of every collision shape. A collider on a Rigidbody's object or one of its descendants is
/// part of that body; a collider with no body above it is static.
///
/// Shape fields (size, radius, centre, ...) and the trigger flag may be changed at any time through
/// their setters: the world rebuilds the shape at the next physics step. A collider added with
/// AddComponent is built lazily, so fields set right after AddComponent are used from the start.
/// The world looks only at colliders that changed (a setter, their transform or an ancestor's,
/// their parent or their object's layer); one left alone costs nothing per step.
#include <cstdint>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/MeshData.h"
#include "engine/math/Math.h"
#include "engine/physics/PhysicsMaterial.h"

namespace rk {

class PhysicsWorld;
class Rigidbody;
namespace detail {
struct ColliderState;
}

class Collider : public Component {
 public:
  ~Collider() override;

  /// Reports enter/stay/exit instead of pushing; never hit by queries unless they ask.
  [[nodiscard]] bool isTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger);
  /// Surface response; the world's default material when empty.
  std::optional<PhysicsMaterial> material;

  /// The body this collider belongs to, or null for a static collider.
  [[nodiscard]] Rigidbody* attachedRigidbody() const;
  /// Registered with a physics world (enabled, active, and a world exists).
  [[nodiscard]] bool inWorld() const { return world_ != nullptr; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  /// The geometry a collider asks the world to build (compared to spot changes).
  struct Shape {
    enum class Kind { Box, Sphere, Capsule, Mesh };
    Kind kind = Kind::Box;
    Vec3 center{0.0f};
    Vec3 size{1.0f};   ///< box: full size; sphere: x = radius; capsule: x = radius, y = height
    int axis = 1;      ///< capsule axis: 0 = x, 1 = y, 2 = z
    const MeshData* mesh = nullptr;
    std::uint64_t meshVersion = 0;
    friend bool operator==(const Shape&, const Shape&) = default;
  };
  [[nodiscard]] virtual Shape Describe() const = 0;

 protected:
  Collider() = default;
  /// Copies the authored fields only; the copy joins a world when it is enabled.
  Collider(const Collider& other) : Component(other), material(other.material), isTrigger_(other.isTrigger_) {}
  /// Asks the world to rebuild this collider's shape before its next use; every setter of a shape
  /// field calls it.
  void MarkShapeChanged();
  /// Sets a shape field, asking for a rebuild only when the value changes: the body of every
  /// shape setter.
  template <typename T>
  void SetShapeField(T& field, const T& value) {
    if (field == value) return;
    field = value;
    MarkShapeChanged();
  }

 private:
  friend class PhysicsWorld;
  bool isTrigger_ = false;
  PhysicsWorld* world_ = nullptr;          ///< not owning: the engine owns the world
  detail::ColliderState* state_ = nullptr; ///< not owning: the world owns the Bullet side
};

}  // namespace rk
