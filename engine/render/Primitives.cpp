/*
 * Generates the basic solid and flat meshes with positions, normals, uvs and indices. Each shape
 * feeds a local Builder: flat polygons go through Face, round shapes describe a profile that
 * Revolve sweeps around the y axis, and Finish hands over the data. The Builder fixes winding and
 * drops degenerate triangles itself, so shapes need not treat poles or corner order specially.
 * Counts that are too small are raised to a workable minimum.
 */
#include "engine/render/Primitives.h"

#include <algorithm>
#include <vector>

namespace rk {

namespace {

/// Outward face normal of a counter-clockwise (seen from outside) triangle.
Vec3 FaceNormal(const Vec3& a, const Vec3& b, const Vec3& c) { return glm::cross(c - a, b - a); }

// Collects one mesh in m. Faces never share vertices, so each corner can have its own normal and
// uv. Finish moves m out, so a Builder makes one mesh.
class Builder {
 public:
  /// One flat convex polygon; its winding is made to face `outward`.
  void Face(std::vector<Vec3> pts, std::vector<Vec2> uvs, const Vec3& outward) {
    // Drop repeated corners (the poles of a revolved shape collapse a quad to a triangle).
    for (std::size_t i = 0; i < pts.size() && pts.size() > 2;) {
      // Wraps around, so the last corner is also compared with the first.
      const std::size_t j = (i + 1) % pts.size();
      if (SqrMagnitude(pts[i] - pts[j]) < 1e-12f) {
        // i stays put after a removal, so a run of equal corners collapses to one. The uv goes
        // with its corner to keep both lists aligned.
        pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(j));
        uvs.erase(uvs.begin() + static_cast<std::ptrdiff_t>(j));
      } else {
        ++i;
      }
    }
    if (pts.size() < 3) return;
    Vec3 n(0.0f);
    // Summing over the fan gives a normal for the whole polygon that one thin triangle cannot
    // spoil.
    for (std::size_t i = 1; i + 1 < pts.size(); ++i) n += FaceNormal(pts[0], pts[i], pts[i + 1]);
    // A polygon without area has no direction to normalise and is left out.
    if (SqrMagnitude(n) < 1e-14f) return;
    if (glm::dot(n, outward) < 0.0f) {
      // Keeps the first corner and reverses the rest, so a b c d becomes a d c b. That flips the
      // winding, and the uvs follow in the same order.
      std::reverse(pts.begin() + 1, pts.end());
      std::reverse(uvs.begin() + 1, uvs.end());
      n = -n;
    }
    n = Normalized(n);
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    for (std::size_t i = 0; i < pts.size(); ++i) {
      m.positions.push_back(pts[i]);
      m.normals.push_back(n);
      m.uvs.push_back(uvs[i]);
    }
    // Makes a fan from the first corner, which is why the polygon must be convex: a quad gives (0,
    // 1, 2) and (0, 2, 3).
    for (std::uint32_t i = 1; i + 1 < pts.size(); ++i) {
      m.indices.push_back(base);
      m.indices.push_back(base + i);
      m.indices.push_back(base + i + 1);
    }
  }

  /// A triangle with its own vertex normals; winding follows their average.
  void SmoothTri(const Vec3 (&p)[3], const Vec3 (&n)[3], const Vec2 (&uv)[3]) {
    if (SqrMagnitude(FaceNormal(p[0], p[1], p[2])) < 1e-14f) return;
    int order[3] = {0, 1, 2};
    // Swaps only the visiting order, so each position keeps its own normal and uv.
    if (glm::dot(FaceNormal(p[0], p[1], p[2]), n[0] + n[1] + n[2]) < 0.0f) std::swap(order[1], order[2]);
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    for (int k : order) {
      m.positions.push_back(p[k]);
      m.normals.push_back(Normalized(n[k]));
      m.uvs.push_back(uv[k]);
    }
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
  }

  struct ProfilePoint {
    float radius;  ///< distance from the y axis
    float y;
    Vec2 normal;   ///< (outward radial, up)
  };

  /// Sweeps a profile around the y axis.
  void Revolve(const std::vector<ProfilePoint>& profile, int segments, bool smooth) {
    // Segment 0 lies on +z and the sweep turns towards +x: with 4 segments, segment 1 is at
    // (radius, y, 0).
    auto at = [&](const ProfilePoint& p, int seg) {
      const float a = 2.0f * kPi * static_cast<float>(seg) / static_cast<float>(segments);
      return Vec3(std::sin(a) * p.radius, p.y, std::cos(a) * p.radius);
    };
    // The segment is a float so that flat faces can ask for the direction halfway between two
    // edges.
    auto normalAt = [&](const Vec2& n, float seg) {
      const float a = 2.0f * kPi * seg / static_cast<float>(segments);
      return Vec3(std::sin(a) * n.x, n.y, std::cos(a) * n.x);
    };
    const float rows = static_cast<float>(profile.size() - 1);
    for (std::size_t k = 0; k + 1 < profile.size(); ++k) {
      const ProfilePoint& p0 = profile[k];
      const ProfilePoint& p1 = profile[k + 1];
      for (int s = 0; s < segments; ++s) {
        // The last column uses s + 1 = segments, which lands back on the first edge but with u =
        // 1. Reusing segment 0 there would run the texture backwards across that column.
        const Vec3 q[4] = {at(p0, s), at(p0, s + 1), at(p1, s + 1), at(p1, s)};
        const float u0 = static_cast<float>(s) / static_cast<float>(segments);
        const float u1 = static_cast<float>(s + 1) / static_cast<float>(segments);
        // v advances evenly per profile row, whatever the distance between the points.
        const float v0 = static_cast<float>(k) / rows, v1 = static_cast<float>(k + 1) / rows;
        const Vec2 uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
        if (!smooth) {
          // Serves only to choose the winding; Face computes the actual normal from the corners.
          const Vec3 outward = normalAt(Normalized(p0.normal + p1.normal), static_cast<float>(s) + 0.5f);
          Face({q[0], q[1], q[2], q[3]}, {uv[0], uv[1], uv[2], uv[3]}, outward);
        } else {
          // Normals come from the profile, not the facets, so neighbouring quads agree along their
          // shared edge and shade smoothly.
          const Vec3 n[4] = {normalAt(p0.normal, static_cast<float>(s)), normalAt(p0.normal, static_cast<float>(s + 1)),
                             normalAt(p1.normal, static_cast<float>(s + 1)), normalAt(p1.normal, static_cast<float>(s))};
          // At a pole two corners coincide, so one of these two triangles has no area and
          // SmoothTri drops it.
          SmoothTri({q[0], q[1], q[2]}, {n[0], n[1], n[2]}, {uv[0], uv[1], uv[2]});
          SmoothTri({q[0], q[2], q[3]}, {n[0], n[2], n[3]}, {uv[0], uv[2], uv[3]});
        }
      }
    }
  }

  /// A flat disc cap at height y facing up or down.
  void Cap(float radius, float y, int segments, bool up) {
    std::vector<Vec3> pts;
    std::vector<Vec2> uvs;
    for (int s = 0; s < segments; ++s) {
      const float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
      pts.emplace_back(std::sin(a) * radius, y, std::cos(a) * radius);
      uvs.emplace_back(0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a));
    }
    // The whole disc is one polygon, so 16 segments become 14 triangles with no centre vertex.
    Face(std::move(pts), std::move(uvs), up ? Vec::Up : Vec::Down);
  }

  MeshPtr Finish() {
    m.version = 1;
    return std::make_shared<const MeshData>(std::move(m));
  }

  MeshData m;
};

// Samples a circular arc as a profile, both ends included, giving steps + 1 points; steps must be
// positive. With radius 1 at the origin, -90 to 90 degrees and 2 steps, the (radius, y) pairs are
// (0, -1), (1, 0) and (0, 1).
std::vector<Builder::ProfilePoint> Arc(float cx, float cy, float r, float fromRad, float toRad, int steps) {
  std::vector<Builder::ProfilePoint> out;
  for (int i = 0; i <= steps; ++i) {
    const float t = fromRad + (toRad - fromRad) * static_cast<float>(i) / static_cast<float>(steps);
    const Vec2 n{std::cos(t), std::sin(t)};
    // The clamp removes a slightly negative radius from rounding at a pole, and stops a wide torus
    // tube from crossing the axis.
    out.push_back({std::max(cx + r * n.x, 0.0f), cy + r * n.y, n});
  }
  return out;
}

}  // namespace

MeshPtr Primitives::Box(const Vec3& size) {
  Builder b;
  const Vec3 h = size * 0.5f;
  const Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // For each face: its normal and two in-plane axes.
  const Vec3 faces[6][3] = {{Vec::Right, Vec::Forward, Vec::Up}, {Vec::Left, Vec::Back, Vec::Up},
                            {Vec::Up, Vec::Right, Vec::Forward},  {Vec::Down, Vec::Right, Vec::Back},
                            {Vec::Forward, Vec::Left, Vec::Up},   {Vec::Back, Vec::Right, Vec::Up}};
  for (const auto& f : faces) {
    // Multiplying by h works per axis. For size (2, 4, 6) the right face has its centre at (1, 0,
    // 0) and half axes (0, 0, 3) and (0, 2, 0).
    const Vec3 c = f[0] * h, u = f[1] * h, v = f[2] * h;
    b.Face({c - u - v, c + u - v, c + u + v, c - u + v}, {uv[0], uv[1], uv[2], uv[3]}, f[0]);
  }
  return b.Finish();
}

MeshPtr Primitives::Quad(const Vec2& size) {
  Builder b;
  const Vec2 h = size * 0.5f;
  // Lies in the xy plane and faces -z.
  b.Face({{-h.x, -h.y, 0}, {h.x, -h.y, 0}, {h.x, h.y, 0}, {-h.x, h.y, 0}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, Vec::Back);
  return b.Finish();
}

MeshPtr Primitives::Plane(const Vec2& size, int cells) {
  Builder b;
  cells = std::max(cells, 1);
  const float fc = static_cast<float>(cells);
  for (int i = 0; i < cells; ++i) {
    for (int j = 0; j < cells; ++j) {
      const float u0 = static_cast<float>(i) / fc, u1 = static_cast<float>(i + 1) / fc;
      const float v0 = static_cast<float>(j) / fc, v1 = static_cast<float>(j + 1) / fc;
      // size.y runs along z here. The uvs span the plane once, however many cells there are; 10
      // cells per side give 400 vertices and 200 triangles.
      auto p = [&](float u, float v) { return Vec3((u - 0.5f) * size.x, 0.0f, (v - 0.5f) * size.y); };
      b.Face({p(u0, v0), p(u1, v0), p(u1, v1), p(u0, v1)}, {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}}, Vec::Up);
    }
  }
  return b.Finish();
}

MeshPtr Primitives::Sphere(float radius, int segments, int rings, bool smooth) {
  Builder b;
  // Sweeps a half circle from the bottom pole to the top. At least 2 rings are needed, since a
  // single step would join pole to pole with no area.
  b.Revolve(Arc(0.0f, 0.0f, radius, -kPi / 2.0f, kPi / 2.0f, std::max(rings, 2)), std::max(segments, 3), smooth);
  return b.Finish();
}

MeshPtr Primitives::Cylinder(float radius, float height, int segments, bool smooth) {
  Builder b;
  segments = std::max(segments, 3);
  const float h = height * 0.5f;
  b.Revolve({{radius, -h, {1, 0}}, {radius, h, {1, 0}}}, segments, smooth);
  // The caps use the side's segment count, so their rim points coincide with its edges.
  b.Cap(radius, h, segments, true);
  b.Cap(radius, -h, segments, false);
  return b.Finish();
}

MeshPtr Primitives::Cone(float radius, float height, int segments) {
  Builder b;
  segments = std::max(segments, 3);
  const float h = height * 0.5f;
  // Perpendicular to the slope (-radius, height). For radius 3 and height 4 the slope is (-3, 4)
  // and the normal (0.8, 0.6).
  const Vec2 n = Normalized(Vec2(height, radius));
  b.Revolve({{radius, -h, n}, {0.0f, h, n}}, segments, false);
  b.Cap(radius, -h, segments, false);
  return b.Finish();
}

MeshPtr Primitives::Torus(float radius, float tubeRadius, int segments, int tubeSegments, bool smooth) {
  Builder b;
  // The profile is a full circle beside the axis whose first and last points meet, which closes
  // the tube.
  b.Revolve(Arc(radius, 0.0f, tubeRadius, -kPi, kPi, std::max(tubeSegments, 3)), std::max(segments, 3), smooth);
  return b.Finish();
}

MeshPtr Primitives::Capsule(float radius, float height, int segments, int capRings, bool smooth) {
  Builder b;
  capRings = std::max(capRings, 1);
  // height includes both caps: radius 0.5 and height 2 give h = 0.5, so the mesh spans y from -1
  // to 1. A height below twice the radius leaves a plain sphere.
  const float h = std::max(height * 0.5f - radius, 0.0f);
  auto profile = Arc(0.0f, -h, radius, -kPi / 2.0f, 0.0f, capRings);
  auto top = Arc(0.0f, h, radius, 0.0f, kPi / 2.0f, capRings);
  // The row between the two arcs forms the straight wall. When h is 0 it has no area and the
  // Builder drops it.
  profile.insert(profile.end(), top.begin(), top.end());
  b.Revolve(profile, std::max(segments, 3), smooth);
  return b.Finish();
}

}  // namespace rk
