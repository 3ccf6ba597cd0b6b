#include "engine/physics/detail/MeshShapeCache.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace rk::detail {

namespace {

struct Cache {
  /// Several shapes may share a key (a hash); each holds its full geometry to tell them apart.
  std::unordered_multimap<std::uint64_t, std::shared_ptr<const MeshShape>> shapes;
  std::size_t builds = 0;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

std::uint64_t Mix(std::uint64_t h, const void* data, std::size_t bytes) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

/// The geometry Bullet is given: scale baked in, broken and degenerate triangles left out.
void Bake(const MeshData& mesh, const Vec3& scale, std::vector<btScalar>& vertices, std::vector<int>& indices) {
  vertices.reserve(mesh.positions.size() * 3);
  for (const Vec3& p : mesh.positions) {
    const Vec3 v = p * scale;
    vertices.insert(vertices.end(), {v.x, v.y, v.z});
  }
  const std::size_t n = mesh.positions.size();
  indices.reserve(mesh.indices.size());
  for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const std::uint32_t a = mesh.indices[i];
    const std::uint32_t b = mesh.indices[i + 1];
    const std::uint32_t c = mesh.indices[i + 2];
    if (a >= n || b >= n || c >= n) continue;  // a broken index is skipped, not read out of bounds
    const Vec3 e = glm::cross(mesh.positions[b] * scale - mesh.positions[a] * scale,
                              mesh.positions[c] * scale - mesh.positions[a] * scale);
    if (glm::dot(e, e) < 1e-16f) continue;  // degenerate triangles have no normal to slide on
    indices.insert(indices.end(), {static_cast<int>(a), static_cast<int>(b), static_cast<int>(c)});
  }
}

/// Passes on the triangles that meet the (widened) query box.
struct BoxFilter final : btTriangleCallback {
  btTriangleCallback* next = nullptr;
  btVector3 boxMin;
  btVector3 boxMax;
  void processTriangle(btVector3* triangle, int partId, int triangleIndex) override {
    if (TriangleMeetsBox(triangle, boxMin, boxMax)) next->processTriangle(triangle, partId, triangleIndex);
  }
};

}  // namespace

bool TriangleMeetsBox(const btVector3* triangle, const btVector3& boxMin, const btVector3& boxMax) {
  const btVector3 centre = (boxMin + boxMax) * btScalar(0.5);
  const btVector3 half = (boxMax - boxMin) * btScalar(0.5);
  const btVector3 v[3] = {triangle[0] - centre, triangle[1] - centre, triangle[2] - centre};
  // The box's own axes.
  for (int a = 0; a < 3; ++a) {
    const btScalar lo = std::min({v[0][a], v[1][a], v[2][a]});
    const btScalar hi = std::max({v[0][a], v[1][a], v[2][a]});
    if (lo > half[a] || hi < -half[a]) return false;
  }
  const btVector3 e[3] = {v[1] - v[0], v[2] - v[1], v[0] - v[2]};
  // The triangle's plane.
  const btVector3 n = e[0].cross(e[1]);
  const btScalar reach = half.x() * std::abs(n.x()) + half.y() * std::abs(n.y()) + half.z() * std::abs(n.z());
  if (std::abs(n.dot(v[0])) > reach) return false;
  // Each box axis crossed with each triangle edge.
  for (const btVector3& edge : e) {
    const btVector3 axes[3] = {btVector3(0, -edge.z(), edge.y()), btVector3(edge.z(), 0, -edge.x()),
                               btVector3(-edge.y(), edge.x(), 0)};
    for (const btVector3& axis : axes) {
      const btScalar p0 = axis.dot(v[0]);
      const btScalar p1 = axis.dot(v[1]);
      const btScalar p2 = axis.dot(v[2]);
      const btScalar r = half.x() * std::abs(axis.x()) + half.y() * std::abs(axis.y()) + half.z() * std::abs(axis.z());
      if (std::min({p0, p1, p2}) > r || std::max({p0, p1, p2}) < -r) return false;
    }
  }
  return true;
}

void FilteredMeshShape::processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                                            const btVector3& aabbMax) const {
  if (!filter) {
    btBvhTriangleMeshShape::processAllTriangles(callback, aabbMin, aabbMax);
    return;
  }
  BoxFilter f;
  f.next = callback;
  const btVector3 widen(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
  f.boxMin = aabbMin - widen;
  f.boxMax = aabbMax + widen;
  btBvhTriangleMeshShape::processAllTriangles(&f, aabbMin, aabbMax);
}

std::shared_ptr<const MeshShape> CachedMeshShape(const MeshData& mesh, const Vec3& scale) {
  auto entry = std::make_shared<MeshShape>();
  Bake(mesh, scale, entry->vertices, entry->indices);
  if (entry->indices.empty()) return nullptr;
  std::uint64_t key = 1469598103934665603ull;
  key = Mix(key, entry->vertices.data(), entry->vertices.size() * sizeof(btScalar));
  key = Mix(key, entry->indices.data(), entry->indices.size() * sizeof(int));
  Cache& cache = TheCache();
  const auto [from, to] = cache.shapes.equal_range(key);
  for (auto it = from; it != to; ++it)
    if (it->second->vertices == entry->vertices && it->second->indices == entry->indices) return it->second;

  entry->array = std::make_unique<btTriangleIndexVertexArray>(
      static_cast<int>(entry->indices.size() / 3), entry->indices.data(), static_cast<int>(3 * sizeof(int)),
      static_cast<int>(entry->vertices.size() / 3), entry->vertices.data(), static_cast<int>(3 * sizeof(btScalar)));
  entry->shape = std::make_unique<FilteredMeshShape>(entry->array.get(), true);
  entry->shape->setMargin(0);
  entry->edgeInfo = std::make_unique<btTriangleInfoMap>();
  btGenerateInternalEdgeInfo(entry->shape.get(), entry->edgeInfo.get());
  entry->shape->filter = true;
  ++cache.builds;
  cache.shapes.emplace(key, entry);
  return entry;
}

MeshShapeCacheStats MeshShapeCacheInfo() {
  const Cache& cache = TheCache();
  return {cache.shapes.size(), cache.builds};
}

}  // namespace rk::detail
