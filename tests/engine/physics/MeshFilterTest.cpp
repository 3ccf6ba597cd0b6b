// The triangle tests that decide which of a mesh's triangles a query is handed: each one is
// checked against a dense sampling of the triangle, so a triangle that really reaches the box or
// the sphere is never left out (a wrong "no" would lose a contact).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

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

}  // namespace
