#pragma once
// Triangle-mesh collision shapes (the BVH and the internal-edge data) kept for the life of the
// process, keyed by the mesh's content and the scale baked into it. Building them is the
// expensive part of loading a track; a reload, or a second collider on the same surface, reuses
// the first one's. Cached shapes are never changed once built (the internal-edge data is built
// on first need, and is the same whenever that is), so any number of worlds may use one.
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/MeshData.h"
#include "engine/math/Math.h"

namespace rk::detail {

/// A BVH triangle mesh that hands a query only the triangles that really reach into its box.
/// The tree walk alone passes on every triangle whose own box meets the query's, which for the
/// long, thin triangles of a road running diagonally to the axes is many times the few a body
/// actually rests on; each one costs a full narrow-phase test. The box is widened by the contact
/// breaking distance first, so no triangle that could give a contact point is left out.
class FilteredMeshShape final : public btBvhTriangleMeshShape {
 public:
  using btBvhTriangleMeshShape::btBvhTriangleMeshShape;
  void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                           const btVector3& aabbMax) const override;
  /// Off while the internal-edge data is built, which walks the mesh with this same query.
  bool filter = false;
  /// Builds the internal-edge data into `map` as Bullet's own builder does, and gives the same
  /// data: that builder asks the tree, for each triangle in turn, for every triangle whose box
  /// meets its own, and only those sharing two corners with it write anything. Those are found
  /// here first from the corners themselves, and each query is answered with them alone, in the
  /// tree's order. A mesh laid out other than this knows is left to the builder's own walk.
  void BuildEdgeInfo(btTriangleInfoMap& map);
  /// A triangle's plane and the planes through its edges square to it, for telling at once
  /// whether a point lies over the face, off it by more than a distance, or near an edge.
  struct Face {
    btVector3 normal{0, 0, 0};  ///< unit, by the winding
    btScalar offset = 0;        ///< normal . a corner
    btVector3 inward[3];        ///< unit, in the plane, square to each edge and toward the face
    btScalar inwardOffset[3] = {0, 0, 0};
  };
  /// Works out every triangle's Face from the geometry the mesh was built from (its corners
  /// three by three, the scale baked in), once.
  void BuildFaces(const std::vector<btScalar>& vertices, const std::vector<int>& indices);
  /// The triangle's Face, or null when there is none (another layout, a degenerate triangle).
  [[nodiscard]] const Face* FaceOf(int partId, int triangleIndex) const {
    if (partId != 0 || triangleIndex < 0 || static_cast<std::size_t>(triangleIndex) >= faces_.size()) return nullptr;
    const Face& f = faces_[static_cast<std::size_t>(triangleIndex)];
    return f.normal.isZero() ? nullptr : &f;
  }
  /// Builds the internal-edge data into `map` the first time a contact needs it (NeedEdgeInfo)
  /// rather than now: spheres meet the mesh without it (SphereMeshContacts), so a race of kart
  /// spheres on the road never pays for it. `map` must outlive the shape.
  void DeferEdgeInfo(btTriangleInfoMap* map) { deferredEdgeInfo_ = map; }
  /// Builds the deferred internal-edge data if it is not built yet (the same data at any time).
  void NeedEdgeInfo() const;
  /// The stock value, worked out once: it walks the whole mesh's box each time, and every contact
  /// test against the mesh asks for it. The mesh never changes once built.
  [[nodiscard]] btScalar getContactBreakingThreshold(btScalar defaultContactThresholdFactor) const override;
  /// Hands the callback the triangles near a sphere (its centre and reach in the mesh's space),
  /// from the asker's cache as a query of the box around that reach would get them; false when
  /// the mesh is not laid out the way the cache knows.
  bool TrianglesNearSphere(const void* asker, btTriangleCallback* callback, const btVector3& centre,
                           btScalar reach) const;

 private:
  /// One kept leaf: its box as the tree stores it and its triangle as the walk hands it on.
  struct Leaf {
    unsigned short boxMin[3];
    unsigned short boxMax[3];
    int partId;
    int triangleIndex;
    btVector3 triangle[3];
  };
  /// The tree's leaves that meet a box around a recent query, in the order the tree walk meets
  /// them: a later query inside that box is answered from this list, testing each leaf's box as
  /// the walk would, so it hands on the same triangles in the same order without the walk.
  struct LeafCache {
    btVector3 boxMin{0, 0, 0};
    btVector3 boxMax{0, 0, 0};
    std::vector<Leaf> leaves;
    btVector3 queryExtent{0, 0, 0};  ///< the size of the query box the leaves were kept for
    btScalar reach = 0;              ///< the sphere's reach they were kept for
    bool valid = false;
  };
  /// Answers the query of a sphere (its centre and reach in the mesh's space) from, or after
  /// refilling, the cache of one asker; false when the mesh is not laid out the way this knows
  /// (then the stock walk answers). A refill keeps only the leaves whose triangle the sphere can
  /// still come within reach of from anywhere the cache serves: the others would never get past
  /// the reach test.
  /// Whether a query of this box and reach is one the cache's leaves answer.
  [[nodiscard]] static bool CacheServes(const LeafCache& cache, const btVector3& aabbMin, const btVector3& aabbMax,
                                        btScalar reach);
  /// How much smaller than the cached one a query box may be and still count as the same sphere's.
  static constexpr btScalar kExtentSlack = btScalar(1e-3);
  bool ProcessFromLeafCache(LeafCache& cache, btTriangleCallback* callback, const btVector3& aabbMin,
                            const btVector3& aabbMax, const btVector3& centre, btScalar reach) const;

  /// While BuildEdgeInfo runs: for the triangle whose query comes next, the leaves to report.
  struct EdgeQueries {
    std::vector<int> start;  ///< triangle t reports leaves[start[t] .. start[t + 1])
    std::vector<int> leaves; ///< indices into the quantized node array, in the tree's order
    int next = 0;            ///< the triangle whose query comes next
  };
  /// Answers the builder's query from the list; false (the walk answers, now and from then on)
  /// when the query is not the one expected.
  bool AnswerEdgeQuery(btTriangleCallback* callback, const btVector3& aabbMin, const btVector3& aabbMax) const;
  mutable std::unique_ptr<EdgeQueries> edgeQueries_;

  std::vector<Face> faces_;
  mutable btTriangleInfoMap* deferredEdgeInfo_ = nullptr;
  mutable btScalar thresholdFactor_ = -1;
  mutable btScalar threshold_ = 0;
  /// One cache per asker (a sphere-against-mesh contact test). Caches never go stale: the mesh
  /// never changes, and a cache holds for any query inside its box, whoever asks.
  mutable std::unordered_map<const void*, LeafCache> leafCaches_;
};

/// The shape as a mesh shape above, or null when it is another kind of shape.
[[nodiscard]] const FilteredMeshShape* AsFilteredMesh(const btCollisionShape* shape);

/// Lets a sphere meeting a mesh shape above hand the shape its centre and reach, so the triangles
/// are tested against the sphere itself rather than its box: a resting sphere then gets the one
/// or two triangles under it instead of every one whose corner is in its box.
void RegisterSphereMeshAlgorithm(btCollisionDispatcher& dispatcher);

/// Whether the triangle meets the box (separating axes: the box's, the triangle's normal, and
/// the nine crossings of their edges).
[[nodiscard]] bool TriangleMeetsBox(const btVector3* triangle, const btVector3& boxMin, const btVector3& boxMax);
/// Squared distance from the point to the nearest point of the triangle.
[[nodiscard]] btScalar TriangleDistanceSquared(const btVector3* triangle, const btVector3& point);

struct MeshShape {
  std::vector<btScalar> vertices;  ///< scale baked in
  std::vector<int> indices;        ///< degenerate and out-of-range triangles left out
  std::unique_ptr<btTriangleIndexVertexArray> array;
  std::unique_ptr<FilteredMeshShape> shape;
  std::unique_ptr<btTriangleInfoMap> edgeInfo;  ///< internal-edge data for smooth sliding
};

/// The shape of the mesh at the scale, built on first use; null when no triangle is left.
[[nodiscard]] std::shared_ptr<const MeshShape> CachedMeshShape(const MeshData& mesh, const Vec3& scale);

/// How many distinct shapes the cache holds and how many were built (for tests and benches).
struct MeshShapeCacheStats {
  std::size_t entries = 0;
  std::size_t builds = 0;
};
[[nodiscard]] MeshShapeCacheStats MeshShapeCacheInfo();

}  // namespace rk::detail
