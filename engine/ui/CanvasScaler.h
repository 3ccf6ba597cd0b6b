#pragma once
/// Sizes a canvas to the screen: a portrait reference resolution scaled to the real pixels.
#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace rk {

class CanvasScaler : public Component {
  RK_COMPONENT(CanvasScaler)

 public:
  enum class ScaleMode {
    ConstantPixelSize,    ///< one canvas unit = scaleFactor pixels
    ScaleWithScreenSize,  ///< the reference resolution fills the screen
  };

  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  Vec2 referenceResolution{1080.0f, 1920.0f};
  /// 0: the reference width fits the screen width; 1: heights fit; between: a log blend.
  float matchWidthOrHeight = 0.0f;
  float scaleFactor = 1.0f;  ///< for ConstantPixelSize

  /// Pixels per canvas unit on a screen of the given size.
  [[nodiscard]] float ScaleFor(int screenWidth, int screenHeight) const;
};

}  // namespace rk
