#pragma once
/// How a surface looks: colour, optional texture, lit or unlit, blending; or a gradient sky.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/MeshData.h"
#include "engine/render/Texture.h"

namespace rk {

class DataNode;
class Material;
using MaterialPtr = std::shared_ptr<Material>;

enum class Shading {
  Lit,    ///< sun and ambient light, fog
  Unlit,  ///< flat colour, fog
  Sky,    ///< a skybox: the gradient below, drawn behind everything
};

/// The sky of a skybox material: a vertical gradient, optionally with stars.
struct SkyGradient {
  Color top{0.42f, 0.68f, 0.98f, 1.0f};
  Color horizon{0.93f, 0.96f, 1.0f, 1.0f};
  Color bottom{0.80f, 0.86f, 0.92f, 1.0f};
  float exponent = 0.6f;      ///< shapes the blend from horizon to top (below 1: the top colour spreads lower)
  float starDensity = 0.0f;   ///< 0: no stars; 1: a star in nearly every cell of the sky grid
  float starSize = 0.25f;     ///< star radius as a fraction of a grid cell
  Color starColor{1.0f, 1.0f, 0.95f, 1.0f};
};

class Material {
 public:
  std::string name;
  Shading shading = Shading::Lit;
  Color color{1.0f};
  TexturePtr texture;          ///< multiplies the colour; none: plain colour
  Vec2 textureScale{1.0f};     ///< uv * scale + offset
  Vec2 textureOffset{0.0f};
  bool vertexColors = false;   ///< multiply by the mesh's per-vertex colours
  bool transparent = false;    ///< alpha-blended, drawn back to front after the opaque scene
  bool doubleSided = false;    ///< draw back faces too
  float emission = 0.0f;       ///< 0..1+: how much the surface glows regardless of light
  SkyGradient sky;             ///< for Shading::Sky

  [[nodiscard]] static MaterialPtr Lit(const Color& color);
  [[nodiscard]] static MaterialPtr Unlit(const Color& color);
  [[nodiscard]] static MaterialPtr Sky(const SkyGradient& sky);
  /// A copy (a per-object instance of a shared material).
  [[nodiscard]] MaterialPtr Clone() const { return std::make_shared<Material>(*this); }

  /// Reads {"shading": "lit"|"unlit"|"sky", "color", "texture": "file.png" (under textureRoot),
  /// "textureScale", "textureOffset", "vertexColors", "transparent", "doubleSided", "emission",
  /// "sky": {"top", "horizon", "bottom", "exponent", "starDensity", "starSize", "starColor"}};
  /// every field optional. Throws rk::DataError naming the file and field.
  [[nodiscard]] static MaterialPtr FromData(const DataNode& node, const std::filesystem::path& textureRoot);
};

}  // namespace rk
