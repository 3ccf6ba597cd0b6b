#pragma once
/// Builders for the basic shapes, centred on the origin, flat-shaded by default for the
/// low-poly look. Triangles are counter-clockwise seen from outside (in the left-handed world
/// that makes a triangle (a, b, c) face along cross(c - a, b - a)).
#include "engine/core/MeshData.h"

namespace rk {

class Primitives {
 public:
  /// Axis-aligned box.
  [[nodiscard]] static MeshPtr Box(const Vec3& size = Vec3(1.0f));
  /// Square in the xy plane facing -z (towards a camera looking along +z).
  [[nodiscard]] static MeshPtr Quad(const Vec2& size = Vec2(1.0f));
  /// Ground square in the xz plane facing +y, cut into cells x cells.
  [[nodiscard]] static MeshPtr Plane(const Vec2& size = Vec2(10.0f), int cells = 1);
  [[nodiscard]] static MeshPtr Sphere(float radius = 0.5f, int segments = 12, int rings = 8, bool smooth = false);
  /// Upright (along y), capped.
  [[nodiscard]] static MeshPtr Cylinder(float radius = 0.5f, float height = 2.0f, int segments = 12, bool smooth = false);
  /// Upright, base at -height/2, tip at +height/2.
  [[nodiscard]] static MeshPtr Cone(float radius = 0.5f, float height = 1.0f, int segments = 12);
  /// Ring lying in the xz plane around the y axis.
  [[nodiscard]] static MeshPtr Torus(float radius = 0.5f, float tubeRadius = 0.2f, int segments = 16, int tubeSegments = 8,
                                     bool smooth = false);
  /// Upright pill; height includes the two half spheres.
  [[nodiscard]] static MeshPtr Capsule(float radius = 0.5f, float height = 2.0f, int segments = 12, int capRings = 4,
                                       bool smooth = false);
};

}  // namespace rk
