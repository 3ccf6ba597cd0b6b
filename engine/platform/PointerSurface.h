#pragma once
/// The two sizes a platform's input mapper works between: the surface in the units the platform
/// reports pointer positions in (SDL's window units, the page's CSS pixels) and the drawable it
/// shows, in pixels. Neither is ever below 1, so scaling by them cannot divide by zero.
#include <algorithm>

namespace rk {

struct PointerSurface {
  double width = 720.0, height = 1280.0;  ///< in the platform's pointer units
  int drawableWidth = 720, drawableHeight = 1280;

  void Set(double surfaceWidth, double surfaceHeight, int drawableW, int drawableH) {
    width = std::max(surfaceWidth, 1.0);
    height = std::max(surfaceHeight, 1.0);
    drawableWidth = std::max(drawableW, 1);
    drawableHeight = std::max(drawableH, 1);
  }
};

}  // namespace rk
