#include "engine/ui/UiMesh.h"

#include <algorithm>
#include <cmath>

namespace rk {

std::uint32_t UiMesh::PackColor(const Color& c) {
  auto byte = [](float v) {
    return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
  };
  return byte(c.r) | (byte(c.g) << 8) | (byte(c.b) << 16) | (byte(c.a) << 24);
}

void UiMesh::Quad(const Texture* texture, bool sdf, const Vec2 (&corners)[4], const Vec2 (&uvs)[4],
                  const Color& color) {
  if (color.a <= 0.0f) return;  // invisible: nothing to draw (it may still catch the pointer)
  const std::uint32_t packed = PackColor(color);
  const auto quad = static_cast<std::uint32_t>(vertices_.size() / 4);
  for (int i = 0; i < 4; ++i) {
    Vec2 at = corners[i];
    if (hasPlane_) {
      const Vec4 p = plane_ * Vec4(at, 0.0f, 1.0f);
      at = Vec2(p.x, p.y);
    }
    vertices_.push_back(UiVertex{at, uvs[i], packed});
  }
  if (break_ || batches_.empty() || batches_.back().texture != texture || batches_.back().sdf != sdf)
    batches_.push_back(UiBatch{texture, sdf, quad, 0});
  break_ = false;
  ++batches_.back().quadCount;
}

void UiMesh::Quad(const Texture* texture, bool sdf, const Mat4& toScreen, const Vec2& lo, const Vec2& hi,
                  const Vec2& uvLo, const Vec2& uvHi, const Color& color) {
  // Through the plane as a whole, so a graphic turned out of the screen's plane keeps its depth
  // until the plane takes it back.
  const Mat4 m = hasPlane_ ? plane_ * toScreen : toScreen;
  auto at = [&](float x, float y) {
    const Vec4 p = m * Vec4(x, y, 0.0f, 1.0f);
    return Vec2(p.x, p.y);
  };
  const Vec2 corners[4] = {at(lo.x, lo.y), at(lo.x, hi.y), at(hi.x, hi.y), at(hi.x, lo.y)};
  const Vec2 uvs[4] = {{uvLo.x, uvLo.y}, {uvLo.x, uvHi.y}, {uvHi.x, uvHi.y}, {uvHi.x, uvLo.y}};
  const bool planed = hasPlane_;
  hasPlane_ = false;
  Quad(texture, sdf, corners, uvs, color);
  hasPlane_ = planed;
}

}  // namespace rk
