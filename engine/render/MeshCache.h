#pragma once
/// GPU copies of meshes, keyed by the mesh data and refreshed when its version changes.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/MeshData.h"

namespace rk {

/// A run of consecutive triangles of a large mesh with its own bounds, so a long generated mesh
/// (the road) is drawn only where it is in view. Generators emit triangles in order along the
/// mesh, which keeps each run compact.
struct MeshChunk {
  int firstIndex = 0;
  int indexCount = 0;
  Vec3 center{0.0f};
  Vec3 extents{0.0f};
};

struct GpuMesh {
  unsigned vao = 0;
  unsigned vertexBuffer = 0;
  unsigned indexBuffer = 0;
  int indexCount = 0;
  bool shortIndices = false;
  Vec3 boundsCenter{0.0f};   ///< local box around the vertices
  Vec3 boundsExtents{0.0f};  ///< half size
  std::vector<MeshChunk> chunks;  ///< empty for meshes small enough to draw whole
  std::weak_ptr<const MeshData> source;
  std::uint64_t version = 0;
  std::uint64_t lastUsedFrame = 0;
};

class MeshCache {
 public:
  MeshCache() = default;
  ~MeshCache();
  MeshCache(const MeshCache&) = delete;
  MeshCache& operator=(const MeshCache&) = delete;

  /// The GPU copy of `mesh`, uploading it first when new or changed; null for an empty mesh.
  /// Its vertex array has the per-instance attributes 4..8 enabled; the draw points them.
  GpuMesh* Get(const MeshPtr& mesh, std::uint64_t frame);
  /// Frees copies whose mesh data is gone.
  void Sweep();
  /// Frees everything (the context must be current, or already gone).
  void Release();
  [[nodiscard]] std::size_t size() const { return meshes_.size(); }

  /// Meshes with more triangles than this are cut into chunks of this many.
  static constexpr int kChunkTriangles = 512;

  /// Interleaved vertex layout shared with the renderer.
  struct Vertex {
    float position[3];
    float normal[3];
    float uv[2];
    std::uint8_t color[4];
  };

 private:
  void Upload(GpuMesh& gpu, const MeshData& data);
  void Free(GpuMesh& gpu);

  std::unordered_map<const MeshData*, GpuMesh> meshes_;
  std::uint64_t generation_ = 0;  ///< context the buffers belong to
};

}  // namespace rk
