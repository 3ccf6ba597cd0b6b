#pragma once
/// A triangle mesh surface (the road, the ground). Always static: on a body's object it follows
/// the body without adding to its mass. Contacts ride over the mesh's internal edges smoothly and
/// both faces of each triangle collide.
#include "engine/physics/Collider.h"

namespace rk {

class MeshCollider : public Collider {
  RK_COMPONENT(MeshCollider)

 public:
  MeshCollider() = default;
  explicit MeshCollider(MeshPtr mesh) : mesh_(std::move(mesh)) {}
  MeshCollider(const MeshCollider&) = default;

  /// Replaces the geometry; queries see the new surface at once. A mesh whose data changes later
  /// must bump its version to be rebuilt.
  void SetMesh(MeshPtr mesh);
  [[nodiscard]] const MeshPtr& mesh() const { return mesh_; }

  [[nodiscard]] Shape Describe() const override;

 private:
  MeshPtr mesh_;
};

}  // namespace rk
