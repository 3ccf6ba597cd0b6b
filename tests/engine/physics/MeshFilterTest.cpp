// The triangle tests that decide which of a mesh's triangles a query is handed: each one is
// checked against a dense sampling of the triangle, so a triangle that really reaches the box or
// the sphere is never left out (a wrong "no" would lose a contact).
#include <gtest/gtest.h>

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <random>
#include <vector>

#include "engine/physics/detail/MeshShapeCache.h"

namespace {

using rk::detail::TriangleDistanceSquared;
using rk::detail::TriangleMeetsBox;

// The nearest sampled point of the triangle to p, and whether any sample lies in the box.
struct Sampled {
  btScalar nearest = 1e30f;
  bool inBox = false;
};

Sampled Sample(const btVector3 (&t)[3], const btVector3& p, const btVector3& lo, const btVector3& hi) {
  Sampled s;
  constexpr int kSteps = 120;
  for (int i = 0; i <= kSteps; ++i)
    for (int j = 0; i + j <= kSteps; ++j) {
      const btScalar u = btScalar(i) / kSteps, v = btScalar(j) / kSteps;
      const btVector3 q = t[0] + (t[1] - t[0]) * u + (t[2] - t[0]) * v;
      s.nearest = std::min(s.nearest, (q - p).length());
      s.inBox = s.inBox || (q.x() >= lo.x() && q.x() <= hi.x() && q.y() >= lo.y() && q.y() <= hi.y() &&
                            q.z() >= lo.z() && q.z() <= hi.z());
    }
  return s;
}

TEST(MeshFilter, DistanceAndBoxTestsAgreeWithSampledTriangles) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> spread(-3.0f, 3.0f);
  std::uniform_real_distribution<float> size(0.1f, 1.5f);
  int hits = 0;
  for (int n = 0; n < 400; ++n) {
    const btVector3 t[3] = {btVector3(spread(rng), spread(rng), spread(rng)), btVector3(spread(rng), spread(rng), spread(rng)),
                            btVector3(spread(rng), spread(rng), spread(rng))};
    const btVector3 p(spread(rng) * 0.5f, spread(rng) * 0.5f, spread(rng) * 0.5f);
    const btVector3 half(size(rng), size(rng), size(rng));
    const Sampled s = Sample(t, p, p - half, p + half);
    // The exact distance is never more than the sampled one, and close to it.
    const btScalar d = std::sqrt(TriangleDistanceSquared(t, p));
    EXPECT_LE(d, s.nearest + 1e-4f) << "triangle " << n;
    EXPECT_GE(d, s.nearest - 0.1f) << "triangle " << n;
    // A box that holds a point of the triangle always meets it.
    if (s.inBox) {
      ++hits;
      EXPECT_TRUE(TriangleMeetsBox(t, p - half, p + half)) << "triangle " << n;
    }
  }
  EXPECT_GT(hits, 40);  // the sampling did reach the boxes often enough to mean something
}

TEST(MeshFilter, LongDiagonalTriangleIsLeftOutOfABoxItsCornerBoxHolds) {
  // A 10 x 1 road quad's triangle turned 45 degrees: its own box is about 7.8 m square, the kart's
  // 1 m box sits inside that box but off the triangle.
  const float c = std::sqrt(0.5f);
  auto at = [&](float x, float z) { return btVector3(c * x - c * z, 0.0f, c * x + c * z); };
  const btVector3 t[3] = {at(0, 0), at(10, 0), at(10, 1)};
  const btVector3 off = at(2.0f, 3.0f) + btVector3(0, 0.4f, 0);
  const btVector3 half(0.52f, 0.52f, 0.52f);
  EXPECT_FALSE(TriangleMeetsBox(t, off - half, off + half));
  EXPECT_GT(TriangleDistanceSquared(t, off), 0.5f * 0.5f);
  const btVector3 on = at(8.0f, 0.5f) + btVector3(0, 0.4f, 0);
  EXPECT_TRUE(TriangleMeetsBox(t, on - half, on + half));
  EXPECT_NEAR(std::sqrt(TriangleDistanceSquared(t, on)), 0.4f, 1e-4f);
}

TEST(MeshFilter, EdgeAndCornerDistances) {
  const btVector3 t[3] = {btVector3(0, 0, 0), btVector3(2, 0, 0), btVector3(0, 0, 2)};
  struct Case {
    btVector3 p;
    float distance;
  };
  const Case cases[] = {
      {btVector3(0.5f, 1.0f, 0.5f), 1.0f},          // over the face
      {btVector3(-1.0f, 0.0f, -1.0f), std::sqrt(2.0f)},  // past corner a
      {btVector3(3.0f, 0.0f, 0.0f), 1.0f},          // past corner b
      {btVector3(1.0f, 0.0f, -2.0f), 2.0f},         // beside edge ab
      {btVector3(2.0f, 0.0f, 2.0f), std::sqrt(2.0f)},    // beside edge bc
      {btVector3(-0.5f, 0.0f, 1.0f), 0.5f},         // beside edge ac
  };
  for (const Case& k : cases) EXPECT_NEAR(std::sqrt(TriangleDistanceSquared(t, k.p)), k.distance, 1e-5f);
}


// The internal-edge data built from corners shared is Bullet's own, entry for entry and in the
// same order, on meshes with the cases its builder treats apart: corners repeated at the same
// place under other indices, corners a hair apart, a degenerate triangle, a triangle repeated,
// edges shared by three triangles, folds and a banked, turning strip.
TEST(MeshFilter, EdgeDataFromSharedCornersIsBulletsOwn) {
  struct Mesh {
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    void Add(const btVector3& v) { vertices.insert(vertices.end(), {v.x(), v.y(), v.z()}); }
    int Count() const { return static_cast<int>(vertices.size() / 3); }
  };
  std::vector<Mesh> meshes;
  {
    // A strip that turns and banks, rows sharing their corners; a second copy of one row's
    // corners, and a triangle on it, sits a hair away.
    Mesh m;
    for (int r = 0; r < 40; ++r) {
      const float a = 0.08f * static_cast<float>(r), bank = 0.3f * std::sin(0.2f * static_cast<float>(r));
      const btVector3 c(30.0f * std::sin(a), 0.5f * static_cast<float>(r) * 0.1f, 30.0f * std::cos(a));
      const btVector3 right(std::cos(a), 0.0f, -std::sin(a));
      for (int k = 0; k < 4; ++k) m.Add(c + right * (-6.0f + 4.0f * static_cast<float>(k)) + btVector3(0, bank * static_cast<float>(k - 1), 0));
    }
    for (int r = 0; r + 1 < 40; ++r)
      for (int k = 0; k + 1 < 4; ++k) {
        const int a = r * 4 + k, b = a + 1, c = a + 5, d = a + 4;
        m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
      }
    const int base = m.Count();
    for (int k = 0; k < 4; ++k) {
      const btScalar* v = &m.vertices[static_cast<std::size_t>(20 * 4 + k) * 3];
      m.Add(btVector3(v[0] + (k % 2 == 0 ? 0.0f : 2e-5f), v[1], v[2]));
    }
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base + 1, base + 3, base + 2});
    m.indices.insert(m.indices.end(), {0, 1, 5});  // a triangle repeated
    m.indices.insert(m.indices.end(), {0, 1, 2});  // flat along a row: degenerate when the row is straight
    meshes.push_back(std::move(m));
  }
  {
    // A fan of folds: an edge shared by three triangles, a ridge and a valley.
    Mesh m;
    for (const btVector3& v : {btVector3(0, 0, 0), btVector3(0, 0, 4), btVector3(3, 1, 2), btVector3(-3, 1, 2),
                               btVector3(0, -3, 2), btVector3(3, -1, 6), btVector3(-2, 2, 7)})
      m.Add(v);
    m.indices = {0, 1, 2, 0, 1, 3, 1, 0, 4, 1, 2, 5, 1, 3, 6, 2, 5, 6};
    meshes.push_back(std::move(m));
  }
  for (std::size_t n = 0; n < meshes.size(); ++n) {
    Mesh& m = meshes[n];
    btTriangleIndexVertexArray array(static_cast<int>(m.indices.size() / 3), m.indices.data(), 3 * sizeof(int),
                                     m.Count(), m.vertices.data(), 3 * sizeof(btScalar));
    rk::detail::FilteredMeshShape fast(&array, true);
    rk::detail::FilteredMeshShape stock(&array, true);
    btTriangleInfoMap fastMap, stockMap;
    fast.BuildEdgeInfo(fastMap);
    btGenerateInternalEdgeInfo(&stock, &stockMap);
    ASSERT_EQ(fastMap.size(), stockMap.size()) << "mesh " << n;
    EXPECT_GT(stockMap.size(), 0) << "mesh " << n;
    for (int i = 0; i < stockMap.size(); ++i) {
      EXPECT_EQ(fastMap.getKeyAtIndex(i).getUid1(), stockMap.getKeyAtIndex(i).getUid1()) << "mesh " << n << " entry " << i;
      const btTriangleInfo& a = *fastMap.getAtIndex(i);
      const btTriangleInfo& b = *stockMap.getAtIndex(i);
      EXPECT_EQ(a.m_flags, b.m_flags) << "mesh " << n << " entry " << i;
      EXPECT_EQ(std::bit_cast<std::uint32_t>(a.m_edgeV0V1Angle), std::bit_cast<std::uint32_t>(b.m_edgeV0V1Angle));
      EXPECT_EQ(std::bit_cast<std::uint32_t>(a.m_edgeV1V2Angle), std::bit_cast<std::uint32_t>(b.m_edgeV1V2Angle));
      EXPECT_EQ(std::bit_cast<std::uint32_t>(a.m_edgeV2V0Angle), std::bit_cast<std::uint32_t>(b.m_edgeV2V0Angle));
    }
  }
}

}  // namespace
