#pragma once
// Small mesh building for the shapes the primitives do not cover (ramps, checker banners, the
// pads' numbers, verges). Flat-shaded; each face is wound to face its outward direction.
#include <cstdint>
#include <memory>
#include <utility>

#include "engine/core/MeshData.h"
#include "engine/math/Math.h"

namespace game {

class MeshBuilder {
 public:
  void Triangle(rk::Vec3 a, rk::Vec3 b, rk::Vec3 c, const rk::Vec3& outward, const rk::Color& color) {
    // Counter-clockwise seen from outside: (a, b, c) faces along cross(c - a, b - a).
    rk::Vec3 n = glm::cross(c - a, b - a);
    if (glm::dot(n, outward) < 0.0f) {
      std::swap(b, c);
      n = -n;
    }
    if (rk::SqrMagnitude(n) < 1e-14f) return;
    n = rk::Normalized(n);
    const auto base = static_cast<std::uint32_t>(mesh_.positions.size());
    for (const rk::Vec3& p : {a, b, c}) {
      mesh_.positions.push_back(p);
      mesh_.normals.push_back(n);
      mesh_.uvs.emplace_back(p.x, p.z);
      mesh_.colors.push_back(color);
    }
    for (std::uint32_t i = 0; i < 3; ++i) mesh_.indices.push_back(base + i);
  }
  void Quad(const rk::Vec3& a, const rk::Vec3& b, const rk::Vec3& c, const rk::Vec3& d, const rk::Vec3& outward,
            const rk::Color& color) {
    Triangle(a, b, c, outward, color);
    Triangle(a, c, d, outward, color);
  }
  /// An axis-aligned box (before `rotation` about its centre) given by centre and full size.
  void Box(const rk::Vec3& center, const rk::Vec3& size, const rk::Color& color, const rk::Quat& rotation = rk::kIdentity) {
    const rk::Vec3 h = size * 0.5f;
    auto P = [&](float x, float y, float z) { return center + rotation * rk::Vec3(x * h.x, y * h.y, z * h.z); };
    auto N = [&](float x, float y, float z) { return rotation * rk::Vec3(x, y, z); };
    Quad(P(-1, 1, -1), P(1, 1, -1), P(1, 1, 1), P(-1, 1, 1), N(0, 1, 0), color);
    Quad(P(-1, -1, -1), P(1, -1, -1), P(1, -1, 1), P(-1, -1, 1), N(0, -1, 0), color);
    Quad(P(-1, -1, 1), P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1), N(0, 0, 1), color);
    Quad(P(-1, -1, -1), P(1, -1, -1), P(1, 1, -1), P(-1, 1, -1), N(0, 0, -1), color);
    Quad(P(1, -1, -1), P(1, 1, -1), P(1, 1, 1), P(1, -1, 1), N(1, 0, 0), color);
    Quad(P(-1, -1, -1), P(-1, 1, -1), P(-1, 1, 1), P(-1, -1, 1), N(-1, 0, 0), color);
  }
  [[nodiscard]] bool empty() const { return mesh_.indices.empty(); }
  [[nodiscard]] rk::MeshPtr Finish() {
    ++mesh_.version;
    // Kept for the life of the process with the level templates: no room to grow.
    mesh_.positions.shrink_to_fit();
    mesh_.normals.shrink_to_fit();
    mesh_.uvs.shrink_to_fit();
    mesh_.colors.shrink_to_fit();
    mesh_.indices.shrink_to_fit();
    return std::make_shared<const rk::MeshData>(std::move(mesh_));
  }

 private:
  rk::MeshData mesh_;
};

}  // namespace game
