/*
 * Hands a shared mesh to the physics world by raw pointer and version, while mesh_ keeps the
 * geometry referenced.
 */
#include "engine/physics/MeshCollider.h"

namespace rk {

void MeshCollider::SetMesh(MeshPtr mesh) {
  mesh_ = std::move(mesh);
  MarkShapeChanged();
}

Collider::Shape MeshCollider::Describe() const {
  Shape s;
  s.kind = Shape::Kind::Mesh;
  s.mesh = mesh_.get();
  s.meshVersion = mesh_ ? mesh_->version : 0;
  return s;
}

}  // namespace rk
