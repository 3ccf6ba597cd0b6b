#pragma once
/// Colour gradient: colour keys and alpha keys over 0..1, blended linearly or stepped.
#include <vector>

#include "engine/core/MeshData.h"

namespace rk {

class DataNode;

class Gradient {
 public:
  struct ColorKey {
    Vec3 color{1.0f};
    float time = 0.0f;
  };
  struct AlphaKey {
    float alpha = 1.0f;
    float time = 0.0f;
  };
  enum class Mode { Blend, Fixed };

  /// Plain opaque white.
  Gradient();
  Gradient(std::vector<ColorKey> colors, std::vector<AlphaKey> alphas, Mode mode = Mode::Blend);
  /// Two colours, start to end.
  [[nodiscard]] static Gradient TwoColor(const Color& from, const Color& to);
  /// JSON: {"colors": [[t, colour], ...], "alphas": [[t, a], ...], "mode": "blend"|"fixed"}.
  [[nodiscard]] static Gradient FromData(const DataNode& node);

  [[nodiscard]] Color Evaluate(float t) const;

 private:
  std::vector<ColorKey> colors_;
  std::vector<AlphaKey> alphas_;
  Mode mode_ = Mode::Blend;
};

}  // namespace rk
