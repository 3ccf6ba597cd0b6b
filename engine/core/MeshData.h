#pragma once
/// Triangle mesh geometry shared by the renderer (drawing) and physics (mesh colliders).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Math.h"

namespace rk {

using Color = Vec4;  ///< linear RGBA, 0..1

struct MeshData {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;   ///< one per position, or empty
  std::vector<Vec2> uvs;       ///< one per position, or empty
  std::vector<Color> colors;   ///< one per position, or empty (white)
  std::vector<std::uint32_t> indices;  ///< triangles, counter-clockwise seen from the front
  std::uint64_t version = 0;   ///< bumped whenever the geometry changes, so GPU copies can refresh

  [[nodiscard]] std::size_t triangleCount() const { return indices.size() / 3; }
  void Clear() {
    positions.clear();
    normals.clear();
    uvs.clear();
    colors.clear();
    indices.clear();
    ++version;
  }
};

using MeshPtr = std::shared_ptr<const MeshData>;

}  // namespace rk
