#pragma once
/// Holds the mesh an object shows (and that a mesh collider may use).
#include "engine/core/Component.h"
#include "engine/core/MeshData.h"

namespace rk {

class MeshFilter : public Component {
  RK_COMPONENT(MeshFilter)
 public:
  MeshPtr mesh;
};

}  // namespace rk
