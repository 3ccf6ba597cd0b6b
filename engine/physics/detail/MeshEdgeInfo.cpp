// The internal-edge data of a track mesh, built from the corners its triangles share (see
// FilteredMeshShape::BuildEdgeInfo).
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/FloatBits.h"
#include "engine/physics/detail/MeshShapeCache.h"

namespace rk::detail {

namespace {

// Compares the x, y and z bit patterns, not the values: 0.0 and -0.0 differ here although == calls
// them equal. The fourth component is ignored.
bool SameBits(const btVector3& a, const btVector3& b) {
  for (int i = 0; i < 3; ++i)
    if (FloatBits(a[i]) != FloatBits(b[i])) return false;
  return true;
}

}  // namespace

// Works out beforehand which tree leaves matter to each triangle, then runs Bullet's edge builder
// with those lists in place, so that AnswerEdgeQuery can stand in for a tree walk per triangle.
// Vertices are grouped by nearness, triangles are listed per group, and each triangle's candidates
// are narrowed to those with two shared corners. A mesh that doesn't fit the assumptions goes to
// the builder with no lists.
void FilteredMeshShape::BuildEdgeInfo(btTriangleInfoMap& map) {
  // Lists from an earlier build must not answer for this one, least of all on the paths below that
  // call the builder without lists.
  edgeQueries_.reset();
  btOptimizedBvh* bvh = getOptimizedBvh();
  const btStridingMeshInterface* mesh = getMeshInterface();
  // The lists hold indices into the quantized node array and assume a single mesh part. With an
  // info map already attached, the builder returns without doing anything.
  if (getTriangleInfoMap() || !bvh || !bvh->isQuantized() || !mesh || mesh->getNumSubParts() != 1) {
    btGenerateInternalEdgeInfo(this, &map);
    return;
  }
  const unsigned char* vertexBase = nullptr;
  const unsigned char* indexBase = nullptr;
  int numVerts = 0, vertexStride = 0, indexStride = 0, numFaces = 0;
  PHY_ScalarType vertexType = PHY_FLOAT, indexType = PHY_INTEGER;
  mesh->getLockedReadOnlyVertexIndexBase(&vertexBase, numVerts, vertexType, vertexStride, &indexBase, indexStride,
                                         numFaces, indexType, 0);
  const btVector3& scale = mesh->getScaling();
  // A corner as both the builder and the tree walk load it.
  auto vertex = [&](int v) {
    const auto* f = reinterpret_cast<const float*>(vertexBase + v * vertexStride);
    return btVector3(f[0] * scale.getX(), f[1] * scale.getY(), f[2] * scale.getZ());
  };
  auto corner = [&](int t, int j) { return reinterpret_cast<const int*>(indexBase + t * indexStride)[j]; };
  // Gathers every condition the raw reads and indexing below depend on: float vertices, int
  // indices, indices in range, finite corners. Each later check is skipped once one has failed.
  bool known = vertexType == PHY_FLOAT && indexType == PHY_INTEGER && numFaces > 0 && numVerts > 0;
  for (int t = 0; known && t < numFaces; ++t)
    for (int j = 0; j < 3; ++j)
      if (corner(t, j) < 0 || corner(t, j) >= numVerts) known = false;
  // A NaN or infinite coordinate has no grid cell, as converting it to an integer is undefined.
  for (int v = 0; known && v < numVerts; ++v) {
    const btVector3 c = vertex(v);
    if (!std::isfinite(c.x()) || !std::isfinite(c.y()) || !std::isfinite(c.z())) known = false;
  }
  // Each triangle's leaf in the tree.
  const QuantizedNodeArray& nodes = bvh->getQuantizedNodeArray();
  std::vector<int> leafOf(known ? static_cast<std::size_t>(numFaces) : 0, -1);
  // The root's escape index is the size of the whole tree, so a root with escape index 7 means
  // nodes 0 to 6. A root that is itself a leaf holds a triangle index there instead, hence the
  // separate case.
  const int end = nodes.size() == 0 ? 0 : nodes[0].isLeafNode() ? 1 : nodes[0].getEscapeIndex();
  for (int i = 0; known && i < end; ++i) {
    const btQuantizedBvhNode& node = nodes[i];
    if (!node.isLeafNode()) continue;
    const int t = node.getTriangleIndex();
    // Each triangle must have exactly one leaf, in part 0. A second leaf for the same triangle
    // fails here, a missing one in the loop after.
    if (node.getPartId() != 0 || t < 0 || t >= numFaces || leafOf[static_cast<std::size_t>(t)] >= 0) known = false;
    else leafOf[static_cast<std::size_t>(t)] = i;
  }
  for (int t = 0; known && t < numFaces; ++t)
    if (leafOf[static_cast<std::size_t>(t)] < 0) known = false;
  if (!known) {
    mesh->unLockReadOnlyVertexBase(0);
    btGenerateInternalEdgeInfo(this, &map);
    return;
  }
  // Vertices that the builder may count as one corner (nearer than its threshold; found in the
  // grid cells round each) are put in one group: a triangle meets another's corner only through
  // a vertex of that corner's group.
  const btScalar near2 = map.m_equalVertexThreshold;
  // The threshold is a squared distance, so its root is the real one: 1e-8 gives 1e-4 and a reach
  // of 2e-4. Clamping at zero keeps a negative threshold from producing NaN.
  const btScalar reach = btScalar(2) * std::sqrt(std::max(near2, btScalar(0)));
  constexpr btScalar kCell = btScalar(0.01);
  struct Filed {
    std::int64_t x, y, z;
    int vertex;
    bool operator<(const Filed& o) const {
      return x != o.x ? x < o.x : y != o.y ? y < o.y : z != o.z ? z < o.z : vertex < o.vertex;
    }
  };
  // Floor rather than truncation, so cells are equally wide across zero: -0.005 falls in cell -1
  // and 0.005 in cell 0.
  auto cellOf = [](btScalar v) { return static_cast<std::int64_t>(std::floor(v / kCell)); };
  std::vector<int> group(static_cast<std::size_t>(numVerts));
  for (int v = 0; v < numVerts; ++v) group[static_cast<std::size_t>(v)] = v;
  // Finds the group's representative, shortening the chain on the way so later lookups are
  // quicker.
  auto root = [&group](int v) {
    while (group[static_cast<std::size_t>(v)] != v) v = group[static_cast<std::size_t>(v)] = group[static_cast<std::size_t>(group[static_cast<std::size_t>(v)])];
    return v;
  };
  {
    std::vector<Filed> filed;
    filed.reserve(static_cast<std::size_t>(numVerts));
    for (int v = 0; v < numVerts; ++v) {
      const btVector3 c = vertex(v);
      filed.push_back({cellOf(c.x()), cellOf(c.y()), cellOf(c.z()), v});
    }
    std::sort(filed.begin(), filed.end());
    for (int v = 0; v < numVerts; ++v) {
      const btVector3 c = vertex(v);
      // The search box widens with the coordinate's size to cover float rounding: at 1000 it gains
      // 0.001 on each side, at 1 or below only 1e-6.
      const btScalar slack =
          reach + btScalar(1e-6) * std::max({std::abs(c.x()), std::abs(c.y()), std::abs(c.z()), btScalar(1)});
      // Usually visits one cell per axis, more when the box crosses a cell border. The search
      // key's vertex of -1 sorts before every real vertex, so the scan starts at the cell's first
      // entry.
      for (std::int64_t x = cellOf(c.x() - slack); x <= cellOf(c.x() + slack); ++x)
        for (std::int64_t y = cellOf(c.y() - slack); y <= cellOf(c.y() + slack); ++y)
          for (std::int64_t z = cellOf(c.z() - slack); z <= cellOf(c.z() + slack); ++z)
            for (auto it = std::lower_bound(filed.begin(), filed.end(), Filed{x, y, z, -1});
                 it != filed.end() && it->x == x && it->y == y && it->z == z; ++it) {
              if (it->vertex == v || (vertex(it->vertex) - c).length2() >= near2) continue;
              const int a = root(v), b = root(it->vertex);
              // The smaller root always wins, so links only point to lower indices and cannot form
              // a loop. Groups chain: if A is near B and B near C, all three join even when A and
              // C are too far apart. That only adds candidates, which the exact corner test later
              // sorts out.
              if (a != b) group[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
            }
    }
  }
  for (int v = 0; v < numVerts; ++v) group[static_cast<std::size_t>(v)] = root(v);
  // The triangles at each group, as lists in one array.
  std::vector<int> at(static_cast<std::size_t>(numVerts) + 1, 0);
  for (int t = 0; t < numFaces; ++t)
    for (int j = 0; j < 3; ++j) ++at[static_cast<std::size_t>(group[static_cast<std::size_t>(corner(t, j))]) + 1];
  // Running sums turn counts into offsets: groups with 2 and 3 corners give 0, 2, 5, so group g
  // owns entries at[g] up to, but not including, at[g + 1].
  for (std::size_t g = 1; g < at.size(); ++g) at[g] += at[g - 1];
  std::vector<int> triangles(static_cast<std::size_t>(at.back()));
  {
    // Write cursors are a copy, because the offsets themselves are read again below.
    std::vector<int> fill(at.begin(), at.end() - 1);
    for (int t = 0; t < numFaces; ++t)
      for (int j = 0; j < 3; ++j)
        triangles[static_cast<std::size_t>(fill[static_cast<std::size_t>(group[static_cast<std::size_t>(corner(t, j))])]++)] = t;
  }
  auto queries = std::make_unique<EdgeQueries>();
  queries->start.reserve(static_cast<std::size_t>(numFaces) + 1);
  std::vector<int> near;
  for (int a = 0; a < numFaces; ++a) {
    // Recorded before any leaf is added, so a triangle without neighbours gets an empty range.
    queries->start.push_back(static_cast<int>(queries->leaves.size()));
    const btVector3 ca[3] = {vertex(corner(a, 0)), vertex(corner(a, 1)), vertex(corner(a, 2))};
    near.clear();
    for (int i = 0; i < 3; ++i) {
      const auto g = static_cast<std::size_t>(group[static_cast<std::size_t>(corner(a, i))]);
      for (int k = at[g]; k < at[g + 1]; ++k)
        if (triangles[static_cast<std::size_t>(k)] != a) near.push_back(triangles[static_cast<std::size_t>(k)]);
    }
    std::sort(near.begin(), near.end());
    // A neighbour across an edge turns up once for each shared corner; without this its leaf would
    // be listed, and reported, twice.
    near.erase(std::unique(near.begin(), near.end()), near.end());
    const std::size_t first = queries->leaves.size();
    for (const int b : near) {
      // Corners the builder counts as shared, pair by pair, as it does.
      const btVector3 cb[3] = {vertex(corner(b, 0)), vertex(corner(b, 1)), vertex(corner(b, 2))};
      int shared = 0;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          if ((ca[i] - cb[j]).length2() < near2) ++shared;
      if (shared >= 2) queries->leaves.push_back(leafOf[static_cast<std::size_t>(b)]);
    }
    // Only this triangle's slice is sorted. Ascending node index is the order in which the tree
    // walk meets leaves, so the builder sees neighbours in the same sequence.
    std::sort(queries->leaves.begin() + static_cast<std::ptrdiff_t>(first), queries->leaves.end());
  }
  queries->start.push_back(static_cast<int>(queries->leaves.size()));
  mesh->unLockReadOnlyVertexBase(0);
  // The lists above go before the builder runs; only the answers stay.
  std::vector<int>().swap(group);
  // Swapping with an empty vector gives the memory back, which clear() would not.
  std::vector<int>().swap(at);
  std::vector<int>().swap(triangles);
  std::vector<int>().swap(leafOf);
  queries->leaves.shrink_to_fit();
  // Published only now, complete, since the builder's queries consume the lists one by one. They
  // fit this single run and are dropped right after it.
  edgeQueries_ = std::move(queries);
  btGenerateInternalEdgeInfo(this, &map);
  edgeQueries_.reset();
}

// Answers the builder's next box query from the prepared lists and returns true, or returns false
// with nothing reported. The lists must be present on entry. Queries carry no triangle number, so
// the call count supplies it, and the box is checked against that triangle.
bool FilteredMeshShape::AnswerEdgeQuery(btTriangleCallback* callback, const btVector3& aabbMin,
                                        const btVector3& aabbMax) const {
  EdgeQueries& q = *edgeQueries_;
  const int a = q.next++;
  const btStridingMeshInterface* mesh = getMeshInterface();
  const unsigned char* vertexBase = nullptr;
  const unsigned char* indexBase = nullptr;
  int numVerts = 0, vertexStride = 0, indexStride = 0, numFaces = 0;
  PHY_ScalarType vertexType = PHY_FLOAT, indexType = PHY_INTEGER;
  const btVector3& scale = mesh->getScaling();
  mesh->getLockedReadOnlyVertexIndexBase(&vertexBase, numVerts, vertexType, vertexStride, &indexBase, indexStride,
                                         numFaces, indexType, 0);
  auto load = [&](int t, btVector3 (&triangle)[3]) {
    const auto* index = reinterpret_cast<const int*>(indexBase + t * indexStride);
    // The lambda reads the base pointers by reference, so it follows whichever lock was taken
    // last.
    for (int j = 2; j >= 0; --j) {
      const auto* v = reinterpret_cast<const float*>(vertexBase + index[j] * vertexStride);
      triangle[j] = btVector3(v[0] * scale.getX(), v[1] * scale.getY(), v[2] * scale.getZ());
    }
  };
  // The query box the builder makes for the triangle it is at.
  bool expected = a >= 0 && a + 1 < static_cast<int>(q.start.size()) && a < numFaces;
  btVector3 triangle[3];
  if (expected) {
    load(a, triangle);
    btVector3 lo(btScalar(BT_LARGE_FLOAT), btScalar(BT_LARGE_FLOAT), btScalar(BT_LARGE_FLOAT));
    btVector3 hi(btScalar(-BT_LARGE_FLOAT), btScalar(-BT_LARGE_FLOAT), btScalar(-BT_LARGE_FLOAT));
    for (const btVector3& c : triangle) {
      lo.setMin(c);
      hi.setMax(c);
    }
    // The same corners, scaled the same way, give an identical box, so an exact match is required;
    // a tolerance could accept some other query.
    expected = SameBits(aabbMin, lo) && SameBits(aabbMax, hi);
  }
  mesh->unLockReadOnlyVertexBase(0);
  if (!expected) {
    // This frees what q refers to, so q must not be used past this point.
    edgeQueries_.reset();  // not the builder's walk as known: the tree answers from now on
    return false;
  }
  btOptimizedBvh* bvh = const_cast<FilteredMeshShape*>(this)->getOptimizedBvh();
  const QuantizedNodeArray& nodes = bvh->getQuantizedNodeArray();
  unsigned short qMin[3], qMax[3];
  // The minimum rounds down to an even step and the maximum up to an odd one, so the quantized box
  // never shrinks: 10.3 becomes 10 as a minimum and 11 as a maximum.
  bvh->quantizeWithClamp(qMin, aabbMin, 0);
  bvh->quantizeWithClamp(qMax, aabbMax, 1);
  for (int k = q.start[static_cast<std::size_t>(a)]; k < q.start[static_cast<std::size_t>(a) + 1]; ++k) {
    const btQuantizedBvhNode& node = nodes[q.leaves[static_cast<std::size_t>(k)]];
    // The walk reaches a leaf whose box meets the query's (the boxes above it hold its box).
    if (!testQuantizedAabbAgainstQuantizedAabb(qMin, qMax, node.m_quantizedAabbMin, node.m_quantizedAabbMax)) continue;
    // Locked and released around each triangle, so no lock taken here outlasts the callback.
    mesh->getLockedReadOnlyVertexIndexBase(&vertexBase, numVerts, vertexType, vertexStride, &indexBase, indexStride,
                                           numFaces, indexType, node.getPartId());
    load(node.getTriangleIndex(), triangle);
    callback->processTriangle(triangle, node.getPartId(), node.getTriangleIndex());
    mesh->unLockReadOnlyVertexBase(node.getPartId());
  }
  return true;
}

}  // namespace rk::detail
