#pragma once
/// The quads of one frame of UI, in draw order, grouped into batches that share a texture.
#include <cstdint>
#include <vector>

#include "engine/core/MeshData.h"
#include "engine/math/Math.h"

namespace rk {

class Texture;

struct UiVertex {
  Vec2 position;        ///< screen pixels, origin bottom-left
  Vec2 uv;
  std::uint32_t color;  ///< RGBA8, red in the lowest byte
};

struct UiBatch {
  const Texture* texture = nullptr;  ///< null: the white texture
  bool sdf = false;                  ///< the texture holds glyph distance fields
  std::uint32_t firstQuad = 0;
  std::uint32_t quadCount = 0;
};

class UiMesh {
 public:
  void Clear() {
    vertices_.clear();
    batches_.clear();
    ClearPlane();
    break_ = false;
  }
  /// Positions go through `worldToPlane` after the graphics' own matrices (a world-space canvas
  /// keeps its quads in its own plane; the renderer places the plane).
  void SetPlane(const Mat4& worldToPlane) {
    plane_ = worldToPlane;
    hasPlane_ = true;
  }
  void ClearPlane() { hasPlane_ = false; }
  /// The next quad starts a new batch, so whatever is drawn between stays in order.
  void Break() { break_ = true; }
  [[nodiscard]] std::uint32_t batchCount() const { return static_cast<std::uint32_t>(batches_.size()); }
  /// Adds a quad given by its corners bottom-left, top-left, top-right, bottom-right.
  void Quad(const Texture* texture, bool sdf, const Vec2 (&corners)[4], const Vec2 (&uvs)[4], const Color& color);
  /// An axis-aligned quad in local space, through the local-to-screen matrix.
  void Quad(const Texture* texture, bool sdf, const Mat4& toScreen, const Vec2& lo, const Vec2& hi,
            const Vec2& uvLo, const Vec2& uvHi, const Color& color);

  [[nodiscard]] const std::vector<UiVertex>& vertices() const { return vertices_; }
  [[nodiscard]] const std::vector<UiBatch>& batches() const { return batches_; }
  [[nodiscard]] std::size_t quadCount() const { return vertices_.size() / 4; }

  [[nodiscard]] static std::uint32_t PackColor(const Color& c);

 private:
  std::vector<UiVertex> vertices_;
  std::vector<UiBatch> batches_;
  Mat4 plane_{1.0f};
  bool hasPlane_ = false;
  bool break_ = false;
};

}  // namespace rk
