/*
 * Checks generated meshes by their geometry alone, with no GL context. One test walks the
 * triangles of a table of shapes and compares three things that must agree: winding order, the
 * outward direction and the stored vertex normals. The other measures the bounding box of a few
 * shapes against the sizes passed in.
 */
#include "engine/render/Primitives.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace rk {
namespace {

struct Shape {
  std::string name;
  MeshPtr mesh;
  /// A point inside the solid near the given surface point; outward = away from it.
  std::function<Vec3(const Vec3&)> inside;
};

// Fits shapes that wrap around the origin: the outward direction at a surface point is then
// roughly the point itself, so the argument is ignored.
Vec3 Centre(const Vec3&) { return Vec3(0.0f); }

TEST(PrimitivesTest, TrianglesFaceOutwardAndMatchTheirNormals) {
  const Shape shapes[] = {
      {"box", Primitives::Box({2, 1, 3}), Centre},
      {"sphere", Primitives::Sphere(0.5f, 12, 8), Centre},
      {"smooth sphere", Primitives::Sphere(0.5f, 16, 10, true), Centre},
      {"cylinder", Primitives::Cylinder(0.5f, 2.0f, 10), Centre},
      {"smooth cylinder", Primitives::Cylinder(0.5f, 2.0f, 10, true), Centre},
      {"cone", Primitives::Cone(0.5f, 1.0f, 10), Centre},
      {"capsule", Primitives::Capsule(0.5f, 2.0f, 10, 4), Centre},
      // A torus bulges around its ring, not around the origin.
      {"torus", Primitives::Torus(0.5f, 0.2f, 16, 8),
       [](const Vec3& p) { return Normalized(Vec3(p.x, 0.0f, p.z)) * 0.5f; }},
      {"quad", Primitives::Quad(), [](const Vec3& p) { return Vec3(p.x, p.y, 1.0f); }},
      {"plane", Primitives::Plane({4, 4}, 3), [](const Vec3& p) { return Vec3(p.x, -1.0f, p.z); }},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.name);
    const MeshData& m = *s.mesh;
    ASSERT_GT(m.triangleCount(), 0u);
    ASSERT_EQ(m.normals.size(), m.positions.size());
    ASSERT_EQ(m.uvs.size(), m.positions.size());
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
      // These must stop the test, not just record a failure, because the same values index
      // positions right after.
      ASSERT_LT(m.indices[i], m.positions.size());
      ASSERT_LT(m.indices[i + 1], m.positions.size());
      ASSERT_LT(m.indices[i + 2], m.positions.size());
      const Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]], c = m.positions[m.indices[i + 2]];
      // Counter-clockwise seen from the front in a left-handed world.
      const Vec3 face = Normalized(glm::cross(c - a, b - a));
      const Vec3 centroid = (a + b + c) / 3.0f;
      // On the torus a centroid near (0.3, 0, 0) has its ring point at (0.5, 0, 0), so outward is
      // (-0.2, 0, 0), towards the axis. Measuring from the origin would call that correct triangle
      // inverted.
      EXPECT_GT(glm::dot(face, centroid - s.inside(centroid)), 0.0f) << "triangle " << i / 3 << " faces inwards";
      for (int k = 0; k < 3; ++k) {
        const Vec3& n = m.normals[m.indices[i + static_cast<std::size_t>(k)]];
        EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);
        EXPECT_GT(glm::dot(n, face), 0.0f) << "triangle " << i / 3 << " disagrees with its vertex normal";
      }
    }
  }
}

TEST(PrimitivesTest, SizesAreWhatWasAsked) {
  auto extent = [](const MeshPtr& m) {
    // The bounds start inverted so that the first vertex replaces both.
    Vec3 lo(1e9f), hi(-1e9f);
    for (const Vec3& p : m->positions) lo = glm::min(lo, p), hi = glm::max(hi, p);
    return hi - lo;
  };
  const Vec3 box = extent(Primitives::Box({2, 1, 3}));
  EXPECT_NEAR(box.x, 2.0f, 1e-5f);
  EXPECT_NEAR(box.y, 1.0f, 1e-5f);
  EXPECT_NEAR(box.z, 3.0f, 1e-5f);
  EXPECT_NEAR(extent(Primitives::Cylinder(0.5f, 2.0f)).y, 2.0f, 1e-5f);
  EXPECT_NEAR(extent(Primitives::Capsule(0.5f, 3.0f)).y, 3.0f, 1e-5f);
  EXPECT_NEAR(extent(Primitives::Sphere(1.5f)).y, 3.0f, 1e-5f);
  // Ring radius plus tube radius on both sides: 2 * (1.0 + 0.25) = 2.5.
  EXPECT_NEAR(extent(Primitives::Torus(1.0f, 0.25f)).x, 2.5f, 1e-2f);
  EXPECT_NEAR(extent(Primitives::Plane({4, 6})).z, 6.0f, 1e-5f);
}

}  // namespace
}  // namespace rk
