#pragma once
// Meshes and materials shared by everything one build makes (a level's scenery, the track-object
// templates): renderers that share both draw in one call.
#include <map>
#include <tuple>

#include "engine/core/MeshData.h"
#include "engine/render/Material.h"
#include "game/core/PrimitiveShape.h"

namespace game {

class PartPalette {
 public:
  /// How finely the round shapes are cut (the other shapes take the same for every build).
  struct Detail {
    int cylinderSegments = 18;
    int coneSegments = 12;
  };

  explicit PartPalette(Detail detail) : detail_(detail) {}

  /// A lit material of that colour and glow.
  [[nodiscard]] rk::MaterialPtr Lit(const rk::Color& color, float emission = 0.0f);
  /// White lit material that shows the mesh's vertex colours.
  [[nodiscard]] rk::MaterialPtr VertexColored(float emission = 0.0f);
  /// The unit mesh of a shape, scaled by the part's scale; null for a checker, which each prop
  /// makes with its own cells and colours.
  [[nodiscard]] rk::MeshPtr Mesh(PrimitiveShape shape);

 private:
  [[nodiscard]] rk::MaterialPtr Material(const rk::Color& color, float emission, bool vertexColors);

  Detail detail_;
  std::map<std::tuple<float, float, float, float, float, bool>, rk::MaterialPtr> materials_;
  std::map<PrimitiveShape, rk::MeshPtr> meshes_;
};

}  // namespace game
