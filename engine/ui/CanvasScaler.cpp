#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

namespace rk {

float CanvasScaler::ScaleFor(int screenWidth, int screenHeight) const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize || referenceResolution.x <= 0.0f ||
      referenceResolution.y <= 0.0f || screenWidth <= 0 || screenHeight <= 0)
    return scaleFactor > 0.0f ? scaleFactor : 1.0f;
  // Blending the logarithms keeps the blend fair: a screen twice as wide and half as tall
  // as the reference scales by 1 at a match of 0.5.
  const float logW = std::log2(static_cast<float>(screenWidth) / referenceResolution.x);
  const float logH = std::log2(static_cast<float>(screenHeight) / referenceResolution.y);
  const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  return std::exp2(logW + (logH - logW) * m);
}

}  // namespace rk
