#pragma once
// Small vector edits and conversions between the ground plane (x-z) and 2-D vectors.
#include <vector>

#include "engine/math/Math.h"

namespace game::VectorExtensions {

[[nodiscard]] inline rk::Vec3 SetX(rk::Vec3 v, float x) { v.x = x; return v; }
[[nodiscard]] inline rk::Vec3 SetY(rk::Vec3 v, float y) { v.y = y; return v; }
[[nodiscard]] inline rk::Vec3 SetZ(rk::Vec3 v, float z) { v.z = z; return v; }
/// (0, 0, z): x and y cleared.
[[nodiscard]] inline rk::Vec3 FlatXY(const rk::Vec3& v) { return {0.0f, 0.0f, v.z}; }
/// (0, y, 0): x and z cleared.
[[nodiscard]] inline rk::Vec3 FlatXZ(const rk::Vec3& v) { return {0.0f, v.y, 0.0f}; }
[[nodiscard]] inline rk::Vec2 ToV2XZ(const rk::Vec3& v) { return {v.x, v.z}; }
[[nodiscard]] inline rk::Vec3 ToV3XZ(const rk::Vec2& p) { return {p.x, 0.0f, p.y}; }
[[nodiscard]] inline rk::Vec2 Vector3ToVector2(const rk::Vec3& v) { return ToV2XZ(v); }
[[nodiscard]] inline std::vector<rk::Vec2> ToV2(const std::vector<rk::Vec3>& list) {
  std::vector<rk::Vec2> out;
  out.reserve(list.size());
  for (const auto& v : list) out.push_back(Vector3ToVector2(v));
  return out;
}

}  // namespace game::VectorExtensions
