#pragma once
/// The scene-wide look: ambient light, fog, the sky (or a plain clear colour) and the sun.
#include "engine/core/MeshData.h"
#include "engine/core/Object.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"

namespace rk {

enum class FogMode {
  Linear,              ///< from fogStartDistance (clear) to fogEndDistance (all fog)
  Exponential,         ///< 1 - exp(-density * distance)
  ExponentialSquared,  ///< 1 - exp(-(density * distance)^2)
};

struct RenderSettings {
  Color ambientColor{0.50f, 0.55f, 0.65f, 1.0f};  ///< light that reaches every lit surface
  bool fog = false;
  Color fogColor{0.85f, 0.90f, 0.96f, 1.0f};
  FogMode fogMode = FogMode::Linear;
  float fogStartDistance = 60.0f;
  float fogEndDistance = 320.0f;
  float fogDensity = 0.01f;
  /// A material with Shading::Sky drawn behind a camera that clears to the skybox; none: the
  /// camera clears to clearColor instead.
  MaterialPtr skybox;
  Color clearColor{0.36f, 0.55f, 0.80f, 1.0f};
  /// The sun; empty: the first enabled Light in the scene.
  Ref<Light> sun;
  /// The most pixels the cameras draw: a larger screen gets the 3D view drawn smaller, at the
  /// screen's shape, and stretched onto it (a phone's render scale; what draws after the
  /// renderer, the UI, stays at the screen's full size). 0: the screen's size always.
  int maxScenePixels = 0;
};

}  // namespace rk
